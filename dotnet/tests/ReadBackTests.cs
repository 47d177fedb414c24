// Text that a reader of the document would get back otherwise is refused, in each mode and
// wherever it lands: the characters refused are exactly those that the host guide's reader
// (its read_back recipe, run with python3) does not get back from what the library writes.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Text.RegularExpressions;
using KWORenderMgmt;
using NUnit.Framework;

namespace KWORenderMgmt.Tests
{
    [TestFixture]
    public class ReadBackTests
    {
        // Every character Windows-1252 has, but NUL (refused everywhere, as it ends the string).
        static List<byte> Characters()
        {
            var bytes = new List<byte>();
            for (int b = 1; b < 256; ++b)
            {
                if (Array.IndexOf(new[] { 0x81, 0x8D, 0x8F, 0x90, 0x9D }, b) < 0)
                {
                    bytes.Add((byte)b);
                }
            }
            return bytes;
        }

        static string Char(byte b)
        {
            return Windows1252.CharOf(b).ToString();
        }

        /// <summary>The guide's reader, and a driver that prints, for each document file named,
        /// the GUIDs, the title and each TEXT's runs, one line each, as Python's repr.</summary>
        static string Reader()
        {
            string guide = File.ReadAllText(Path.Combine(Built.SourceDir, "docs", "host-guide.md"), Encoding.UTF8);
            Match code = Regex.Match(guide, "<!-- example: read_back < envelope -->\n```python\n(.*?)\n```\n", RegexOptions.Singleline);
            Assert.That(code.Success, Is.True);
            return code.Groups[1].Value.Replace("if __name__ == \"__main__\":", "if False:") + @"
for path in sys.argv[1:]:
    guids, blocks = read_document(open(path, 'rb').read())
    print(ascii(guids))
    for keyword, properties in blocks:
        if keyword == 'FORMINFORMATION':
            print(ascii(properties['S']))
        elif keyword == 'TEXT':
            print(ascii(properties['E']))
";
        }

        static List<string> ReadBack(Scratch scratch, List<byte[]> documents)
        {
            string python = Built.Path("KWO_PYTHON");
            File.WriteAllText(scratch["reader.py"], Reader());
            var arguments = new List<string> { scratch["reader.py"] };
            for (int i = 0; i < documents.Count; ++i)
            {
                File.WriteAllBytes(scratch["doc" + i], documents[i]);
                arguments.Add(scratch["doc" + i]);
            }
            Ran ran = Programs.Run(python, arguments);
            Assert.That(ran.Status, Is.EqualTo(0), ran.Errors);
            return new List<string>(Encoding.ASCII.GetString(ran.Output).TrimEnd('\n').Split('\n'));
        }

        /// <summary>What Python's ascii() prints for a str.</summary>
        static string PythonAscii(string text)
        {
            // Single quotes, unless the text holds one and no double quote.
            char quote = text.IndexOf('\'') >= 0 && text.IndexOf('"') < 0 ? '"' : '\'';
            var shown = new StringBuilder().Append(quote);
            foreach (char c in text)
            {
                shown.Append(c == quote ? "\\" + quote : c == '\\' ? "\\\\" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t"
                             : c < 0x20 || (c >= 0x7F && c < 0x100) ? string.Format("\\x{0:x2}", (int)c)
                             : c >= 0x100 ? string.Format("\\u{0:x4}", (int)c) : c.ToString());
            }
            return shown.Append(quote).ToString();
        }

        /// <summary>The library's own document, without the package's checks: a header, the
        /// blank page and a value per text, written by the raw exports.</summary>
        static byte[] Unchecked(int mode, byte[] title, byte[] userGuid, IEnumerable<byte[]> values)
        {
            string path = Path.Combine(Path.GetTempPath(), "kwo-dotnet-unchecked-" + Guid.NewGuid().ToString("N"));
            IntPtr stream = Native.OpenStream(path, "wb");
            Assert.That(stream, Is.Not.EqualTo(IntPtr.Zero));
            lock (Document.Lock)
            {
                Native.KWO_WriteHeader(mode, stream, 1, Terminated(title), new byte[] { 0 }, Terminated(userGuid),
                                       Terminated(new byte[] { (byte)'2' }));
                if (values != null)
                {
                    Native.KWO_VOXL_Render(mode, stream, 1, Terminated(Encoding.UTF8.GetBytes(Forms.Blank)),
                                           Terminated(Encoding.ASCII.GetBytes("BLANK")));
                    foreach (byte[] value in values)
                    {
                        Native.KWO_Render_ValueString(mode, stream, 400, 800, 0, 0, 0, Terminated(value));
                    }
                }
                Native.KWO_WriteEnd(mode, stream);
            }
            Assert.That(Native.CloseStream(stream), Is.EqualTo(0));
            byte[] written = File.ReadAllBytes(path);
            File.Delete(path);
            return written;
        }

        static byte[] Terminated(byte[] data)
        {
            var terminated = new byte[data.Length + 1];
            data.CopyTo(terminated, 0);
            return terminated;
        }

        static byte[] AroundAZ(byte b)
        {
            return new[] { (byte)'A', b, (byte)'Z' };
        }

        [TestCase(false, TestName = "plain")]
        [TestCase(true, TestName = "envelope")]
        public void AValueIsRefusedExactlyWhenItWouldReadBackOtherwise(bool envelope)
        {
            List<byte> characters = Characters();
            var refused = new HashSet<byte>();
            ValueTuple<string, string>? guids = null;
            if (envelope)
            {
                guids = ("1", "2");
            }
            using (var doc = new Document(new MemoryStream(), envelope: guids))
            {
                doc.Page(Forms.Blank, "BLANK");
                foreach (byte b in characters)
                {
                    try
                    {
                        doc.Value(400, 800, "A" + Char(b) + "Z");
                    }
                    catch (ArgumentException)
                    {
                        refused.Add(b);
                    }
                }
            }
            using (var scratch = new Scratch())
            {
                var values = characters.ConvertAll(AroundAZ);
                List<string> lines = ReadBack(scratch, new List<byte[]> { Unchecked(envelope ? 1 : 0, new byte[0],
                                                                                    new byte[] { (byte)'1' }, values) });
                List<string> texts = lines.GetRange(2, lines.Count - 2);  // after the GUIDs and the title
                Assert.That(texts.Count, Is.EqualTo(characters.Count));
                var notBack = new HashSet<byte>();
                for (int i = 0; i < characters.Count; ++i)
                {
                    if (texts[i] != "[(False, " + PythonAscii("A" + Char(characters[i]) + "Z") + ")]")
                    {
                        notBack.Add(characters[i]);
                    }
                }
                // The toggle mark is the one character that reads back as what it stands for.
                Assert.That(texts[characters.IndexOf(0x0E)], Is.EqualTo("[(False, 'A'), (True, 'Z')]"));
                notBack.Remove(0x0E);
                Assert.That(refused, Is.EquivalentTo(notBack));
                Assert.That(refused, Is.Not.Empty);
            }
        }

        [TestCase(false, TestName = "plain")]
        [TestCase(true, TestName = "envelope")]
        public void AHeaderStringOrGuidIsRefusedExactlyWhenItWouldReadBackOtherwise(bool envelope)
        {
            List<byte> characters = Characters();
            var refused = new HashSet<byte>();
            var documents = new List<byte[]>();
            foreach (byte b in characters)
            {
                string given = "A" + Char(b) + "Z";
                ValueTuple<string, string>? guids = null;
                if (envelope)
                {
                    guids = (given, "2");
                }
                try
                {
                    new Document(new MemoryStream(), pages: 0, title: given, envelope: guids).Dispose();
                }
                catch (ArgumentException)
                {
                    refused.Add(b);
                }
                documents.Add(Unchecked(envelope ? 1 : 0, AroundAZ(b), AroundAZ(b), null));
            }
            using (var scratch = new Scratch())
            {
                List<string> lines = ReadBack(scratch, documents);
                Assert.That(lines.Count, Is.EqualTo(2 * characters.Count));
                var notBack = new HashSet<byte>();
                for (int i = 0; i < characters.Count; ++i)
                {
                    string given = PythonAscii("A" + Char(characters[i]) + "Z");
                    bool back = lines[2 * i + 1] == given
                                && (lines[2 * i] == "None" || lines[2 * i] == "(" + given + ", '2')");
                    if (!back)
                    {
                        notBack.Add(characters[i]);
                    }
                }
                Assert.That(refused, Is.EquivalentTo(notBack));
            }
        }
    }
}
