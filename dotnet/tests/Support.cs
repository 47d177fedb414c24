// What the package's tests share: where the build put the programs they compare with, how to
// run them, folders of a test's own, and small form files built from readable data.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Text;
using KWORenderMgmt;
using NUnit.Framework;

namespace KWORenderMgmt.Tests
{
    static class Built
    {
        /// <summary>A path the build passes in the environment; the test is skipped without it.</summary>
        internal static string Path(string name)
        {
            string value = Environment.GetEnvironmentVariable(name);
            if (string.IsNullOrEmpty(value))
            {
                Assert.Ignore(name + " is not set: run these tests through CTest (./tests/run.sh)");
            }
            return value;
        }

        internal static string SourceDir { get { return Path("KWO_SOURCE_DIR"); } }
        /// <summary>tax_return.vxo, the example form file the build makes.</summary>
        internal static string FormFile { get { return Path("KWO_FORM_FILE"); } }
        internal static string Kworender { get { return Path("KWORENDER"); } }
    }

    /// <summary>What a program did: its status, standard output and standard error.</summary>
    sealed class Ran
    {
        internal int Status;
        internal byte[] Output;
        internal string Errors;
    }

    static class Programs
    {
        static string Quoted(string argument)
        {
            return "\"" + argument.Replace("\\", "\\\\").Replace("\"", "\\\"") + "\"";
        }

        /// <summary>Runs a program to its end with input on its standard input.</summary>
        internal static Ran Run(string program, IEnumerable<string> arguments, string workingDirectory = null,
                                byte[] input = null)
        {
            var words = new List<string>();
            foreach (string argument in arguments)
            {
                words.Add(Quoted(argument));
            }
            var start = new ProcessStartInfo(program, string.Join(" ", words))
            {
                UseShellExecute = false,
                RedirectStandardInput = true,
                RedirectStandardOutput = true,
                RedirectStandardError = true,
                WorkingDirectory = workingDirectory ?? Directory.GetCurrentDirectory(),
            };
            using (var process = Process.Start(start))
            {
                var output = new MemoryStream();
                var reading = process.StandardOutput.BaseStream.CopyToAsync(output);
                var errors = process.StandardError.ReadToEndAsync();
                if (input != null)
                {
                    process.StandardInput.BaseStream.Write(input, 0, input.Length);
                }
                process.StandardInput.Close();
                reading.Wait();
                process.WaitForExit();
                return new Ran { Status = process.ExitCode, Output = output.ToArray(), Errors = errors.Result };
            }
        }

        /// <summary>A program's standard output; it must exit 0.</summary>
        internal static byte[] Output(string program, params string[] arguments)
        {
            Ran ran = Run(program, arguments);
            Assert.That(ran.Status, Is.EqualTo(0), program + ": " + ran.Errors);
            return ran.Output;
        }
    }

    /// <summary>A folder of the test's own, removed with what it holds.</summary>
    sealed class Scratch : IDisposable
    {
        internal readonly string Folder;

        internal Scratch()
        {
            Folder = System.IO.Path.Combine(System.IO.Path.GetTempPath(), "kwo-dotnet-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(Folder);
        }

        internal string this[string name] { get { return System.IO.Path.Combine(Folder, name); } }

        internal string[] Names()
        {
            var names = new List<string>();
            foreach (string entry in Directory.GetFileSystemEntries(Folder))
            {
                names.Add(System.IO.Path.GetFileName(entry));
            }
            names.Sort(StringComparer.Ordinal);
            return names.ToArray();
        }

        public void Dispose()
        {
            Programs.Run("/bin/rm", new[] { "-rf", Folder });
        }
    }

    static class Forms
    {
        /// <summary>One form file record: its type, revision and length (the whole record's,
        /// unless given), then body.</summary>
        internal static byte[] Record(int type, byte[] body = null, int revision = 0, int length = -1)
        {
            body = body ?? new byte[0];
            int size = length < 0 ? 4 + body.Length : length;
            var record = new byte[4 + body.Length];
            record[0] = (byte)type;
            record[1] = (byte)revision;
            record[2] = (byte)(size & 0xFF);
            record[3] = (byte)(size >> 8);
            Buffer.BlockCopy(body, 0, record, 4, body.Length);
            return record;
        }

        internal static readonly byte[] EndOfForm = Record(4);

        /// <summary>A form file holding each form, by name, with its record stream, in order.</summary>
        internal static byte[] FileBytes(params KeyValuePair<string, byte[]>[] forms)
        {
            int directoryEnd = 6 + 40 * forms.Length;
            var entries = new MemoryStream();
            var streams = new MemoryStream();
            foreach (var form in forms)
            {
                var body = new byte[36];
                Encoding.ASCII.GetBytes(form.Key, 0, form.Key.Length, body, 0);
                BitConverter.GetBytes(directoryEnd + (int)streams.Length).CopyTo(body, 32);
                byte[] entry = Record(1, body, 1);
                entries.Write(entry, 0, entry.Length);
                streams.Write(form.Value, 0, form.Value.Length);
            }
            var file = new MemoryStream();
            byte[] header = Record(0, new[] { (byte)forms.Length, (byte)0 }, 1);
            file.Write(header, 0, header.Length);
            entries.WriteTo(file);
            streams.WriteTo(file);
            return file.ToArray();
        }

        internal static KeyValuePair<string, byte[]> Form(string name, byte[] stream)
        {
            return new KeyValuePair<string, byte[]>(name, stream);
        }

        /// <summary>What Page of the blank form writes: a PAGE block and no element.</summary>
        internal static readonly byte[] BlankPage = Encoding.ASCII.GetBytes("PAGE\n.P 01\n.O 0\n.M 0\n.F L\n.2 0\n");

        static string blank;

        /// <summary>A form file whose one form, BLANK, holds no element.</summary>
        internal static string Blank
        {
            get
            {
                if (blank == null)
                {
                    blank = System.IO.Path.Combine(System.IO.Path.GetTempPath(),
                                                   "kwo-dotnet-blank-" + Process.GetCurrentProcess().Id + ".vxo");
                    File.WriteAllBytes(blank, FileBytes(Form("BLANK", EndOfForm)));
                    AppDomain.CurrentDomain.DomainUnload += (sender, e) => File.Delete(blank);
                }
                return blank;
            }
        }
    }

    static class Bytes
    {
        internal static byte[] Ascii(string text)
        {
            return Encoding.GetEncoding("iso-8859-1").GetBytes(text);
        }

        internal static string Text(byte[] data)
        {
            return Encoding.GetEncoding("iso-8859-1").GetString(data);
        }

        internal static int Count(byte[] data, byte[] part)
        {
            return Occurrences(Text(data), Text(part));
        }

        internal static int Occurrences(string text, string part)
        {
            int count = 0;
            for (int at = text.IndexOf(part, StringComparison.Ordinal); at >= 0;
                 at = text.IndexOf(part, at + part.Length, StringComparison.Ordinal))
            {
                ++count;
            }
            return count;
        }

        /// <summary>The bytes of a document to a MemoryStream whose pages and elements body writes.</summary>
        internal static byte[] Document(Action<Document> body, int pages = 1, string title = "", string language = "",
                                        (string, string)? envelope = null)
        {
            var target = new MemoryStream();
            FieldNumber.Set(0);
            using (var doc = new Document(target, pages, title, language, envelope))
            {
                body(doc);
                doc.End();
            }
            return target.ToArray();
        }
    }
}
