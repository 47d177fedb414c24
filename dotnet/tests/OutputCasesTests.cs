// The shared table of output cases (tests/data/output_cases.tsv) run against the package: each
// row's setup and shell in a new folder, with OutputCaseWriter.exe (a Document to OUT) as the
// writer, then its status, message, files and what is left. The tool and the Python package
// run the same rows.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using System.Text.RegularExpressions;
using NUnit.Framework;

namespace KWORenderMgmt.Tests
{
    [TestFixture]
    public class OutputCasesTests
    {
        [DllImport("libc")]
        static extern uint geteuid();

        static List<Dictionary<string, string>> Rows()
        {
            var rows = new List<Dictionary<string, string>>();
            string source = Environment.GetEnvironmentVariable("KWO_SOURCE_DIR");
            if (string.IsNullOrEmpty(source))
            {
                return rows;
            }
            string[] columns = null;
            foreach (string line in File.ReadAllLines(Path.Combine(source, "tests", "data", "output_cases.tsv")))
            {
                if (line.Length == 0 || line.StartsWith("#", StringComparison.Ordinal))
                {
                    continue;
                }
                string[] fields = line.Split('\t');
                if (columns == null)
                {
                    columns = fields;
                    continue;
                }
                Assert.That(fields.Length, Is.EqualTo(columns.Length), line);
                var row = new Dictionary<string, string>();
                for (int i = 0; i < columns.Length; ++i)
                {
                    row[columns[i]] = fields[i];
                }
                rows.Add(row);
            }
            return rows;
        }

        internal static IEnumerable<TestCaseData> Cases()
        {
            foreach (var row in Rows())
            {
                yield return new TestCaseData(row).SetName(row["case"]);
            }
        }

        // Rows marked for every binding that cannot hold under Mono, and why.
        static readonly Dictionary<string, string> CannotApply = new Dictionary<string, string>
        {
            { "stdout_closed", MonoOpensDevNull },
            { "stdout_closed_double_slash", MonoOpensDevNull },
            { "stdout_closed_through_a_link", MonoOpensDevNull },
        };
        const string MonoOpensDevNull =
            "Mono's runtime opens /dev/null onto a closed standard descriptor before any managed code runs, so the "
            + "package finds standard output open, as with >/dev/null, and cannot tell the two apart";

        static string MissingNeed(string needs)
        {
            foreach (string need in needs == "-" ? new string[0] : needs.Split(','))
            {
                if (need == "root" && geteuid() != 0)
                {
                    return "needs root";
                }
                if (need == "protected_symlinks"
                    && (!File.Exists("/proc/sys/fs/protected_symlinks")
                        || File.ReadAllText("/proc/sys/fs/protected_symlinks") != "1\n"))
                {
                    return "fs.protected_symlinks is off here";
                }
                if (need == "namespaces"
                    && Programs.Run("/bin/sh", new[] { "-c", "unshare -m sh -c 'mount -t tmpfs kwo /mnt'" }).Status != 0)
                {
                    return "cannot mount a tmpfs in a mount namespace here";
                }
            }
            return null;
        }

        /// <summary>Every path under the folder but the inputs, links not followed.</summary>
        static List<string> PathsUnder(string folder)
        {
            string listed = Encoding.UTF8.GetString(
                Programs.Output("/usr/bin/find", folder, "-mindepth", "1", "-printf", "%P\\n"));
            var paths = new List<string>();
            foreach (string path in listed.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries))
            {
                if (path != "form.vxo" && path != "doc.txt")
                {
                    paths.Add(path);
                }
            }
            paths.Sort(StringComparer.Ordinal);
            return paths;
        }

        /// <summary>fnmatch within one name: * and ? never cross a slash.</summary>
        static bool Matches(string pattern, string path)
        {
            string[] parts = pattern.Split('/'), names = path.Split('/');
            if (parts.Length != names.Length)
            {
                return false;
            }
            for (int i = 0; i < parts.Length; ++i)
            {
                string expression = "^" + Regex.Escape(parts[i]).Replace(@"\*", ".*").Replace(@"\?", ".")
                                                                 .Replace(@"\[", "[").Replace(@"\]", "]") + "$";
                if (!Regex.IsMatch(names[i], expression))
                {
                    return false;
                }
            }
            return true;
        }

        static string Named(string folder, string result, string name)
        {
            if (name == "(stdout)")
            {
                return Path.Combine(result, "stdout");
            }
            if (name.IndexOfAny(new[] { '*', '?', '[' }) < 0)
            {
                return Path.IsPathRooted(name) ? name : Path.Combine(folder, name);
            }
            var found = PathsUnder(folder).FindAll(path => Matches(name, path));
            Assert.That(found.Count, Is.EqualTo(1), name + " must match one path");
            return Path.Combine(folder, found[0]);
        }

        static string Stat(string format, string path)
        {
            Ran ran = Programs.Run("/usr/bin/stat", new[] { "-c", format, path });
            return ran.Status == 0 ? Encoding.UTF8.GetString(ran.Output).TrimEnd('\n') : null;
        }

        static string Kind(string path)
        {
            string type = Stat("%F", path);
            switch (type)
            {
            case null: return "absent";
            case "symbolic link": return "link";
            case "fifo": return "fifo";
            case "character special file":
            case "block special file": return "device";
            case "directory": return "folder";
            default: return "file";
            }
        }

        static void CheckFile(string folder, string result, string check, byte[] document)
        {
            Func<string, Tuple<string, string>> split = separator =>
            {
                int at = check.IndexOf(separator, StringComparison.Ordinal);
                return Tuple.Create(Named(folder, result, check.Substring(0, at)), check.Substring(at + separator.Length));
            };
            if (check.Contains(" -> "))
            {
                var link = split(" -> ");
                Assert.That(Kind(link.Item1), Is.EqualTo("link"), check);
                Assert.That(Encoding.UTF8.GetString(Programs.Output("/bin/readlink", link.Item1)).TrimEnd('\n'),
                            Is.EqualTo(link.Item2), check);
            }
            else if (check.Contains(" is "))
            {
                var kind = split(" is ");
                Assert.That(Kind(kind.Item1), Is.EqualTo(kind.Item2), check);
            }
            else if (check.Contains(" mode "))
            {
                var mode = split(" mode ");
                Assert.That(Convert.ToInt32(Stat("%a", mode.Item1), 8), Is.EqualTo(Convert.ToInt32(mode.Item2, 8)), check);
            }
            else if (check.Contains(" owner "))
            {
                var owner = split(" owner ");
                Assert.That(Stat("%u:%g", owner.Item1), Is.EqualTo(owner.Item2), check);
            }
            else if (check.Contains("="))
            {
                var content = split("=");
                var expected = new MemoryStream();
                foreach (string part in content.Item2.Split('+'))
                {
                    byte[] bytes = part == "DOC" ? document : part.Length == 0 ? new byte[0] : Encoding.UTF8.GetBytes(part + "\n");
                    expected.Write(bytes, 0, bytes.Length);
                }
                Assert.That(Kind(content.Item1), Is.EqualTo("file"), check);
                Assert.That(File.ReadAllBytes(content.Item1), Is.EqualTo(expected.ToArray()), check);
            }
            else
            {
                Assert.Fail("a check the table does not define: " + check);
            }
        }

        static string Quoted(string word)
        {
            return "'" + word.Replace("'", "'\\''") + "'";
        }

        [TestCaseSource("Cases")]
        public void EveryRowForThePackageHolds(Dictionary<string, string> row)
        {
            if (row["for"] != "all" && Array.IndexOf(row["for"].Split(','), "dotnet") < 0)
            {
                Assert.Ignore("not for the .NET package");
            }
            string why;
            if (CannotApply.TryGetValue(row["case"], out why))
            {
                Assert.Ignore(why);
            }
            why = MissingNeed(row["needs"]);
            if (why != null)
            {
                Assert.Ignore(why);
            }
            string writer = Built.Path("KWO_DOTNET_WRITER"), mono = Built.Path("KWO_MONO");
            using (var scratch = new Scratch())
            {
                string work = scratch["work"], result = scratch["result"];
                Directory.CreateDirectory(work);
                Directory.CreateDirectory(result);
                string source = Path.Combine(Built.SourceDir, "tools", "kworender", "tests", "data", "two_forms.src");
                Programs.Output(Built.Kworender, "build", source, "-o", Path.Combine(work, "form.vxo"));
                Ran laid = Programs.Run(mono, new[] { writer, "doc.txt" }, work);
                Assert.That(laid.Status, Is.EqualTo(0), laid.Errors);
                byte[] form = File.ReadAllBytes(Path.Combine(work, "form.vxo"));
                byte[] doc = File.ReadAllBytes(Path.Combine(work, "doc.txt"));
                // The writer as one simple command: its error and status go beside the folder,
                // named relative to it, so that a mount over /tmp in the row does not hide them.
                // Mono makes a shared memory file at start (/dev/shm/mono.PID) larger than the
                // rows' file size limit, and dies of it before any managed code runs, unless
                // MONO_DISABLE_SHARED_AREA is set; the package takes no part in that.
                File.WriteAllText(Path.Combine(result, "write"),
                                  "#!/bin/sh\nMONO_DISABLE_SHARED_AREA=1 " + Quoted(mono) + " " + Quoted(writer)
                                  + " \"$1\" 2> ../result/err\n"
                                  + "echo $? > ../result/status\n");
                Programs.Output("/bin/chmod", "700", Path.Combine(result, "write"));
                string setup = row["setup"] == "-" ? "" : row["setup"] + "\n";
                string shell = new Regex("CMD").Replace(row["shell"], "../result/write " + row["out"], 1);
                Programs.Run("/bin/sh", new[] { "-c", "exec > ../result/stdout < /dev/null\n" + setup + shell }, work);
                Assert.That(File.Exists(Path.Combine(result, "status")), Is.True, "the writer did not run");
                string err = File.ReadAllText(Path.Combine(result, "err"));
                Assert.That(int.Parse(File.ReadAllText(Path.Combine(result, "status"))),
                            Is.EqualTo(int.Parse(row["status"])), err);
                if (row["message"] == "-")
                {
                    Assert.That(err, Is.Empty);
                }
                else
                {
                    StringAssert.Contains(row["message"], err);
                    StringAssert.StartsWith("kworendermgmt: ", err);
                    Assert.That(err.Split('\n').Length, Is.EqualTo(2), err);
                }
                if (row["files"] != "-")
                {
                    foreach (string check in row["files"].Split(new[] { "; " }, StringSplitOptions.None))
                    {
                        CheckFile(work, result, check, doc);
                    }
                }
                Assert.That(File.ReadAllBytes(Path.Combine(work, "form.vxo")), Is.EqualTo(form));
                Assert.That(File.ReadAllBytes(Path.Combine(work, "doc.txt")), Is.EqualTo(doc));
                List<string> left = PathsUnder(work);
                string[] expected = row["left"] == "-" ? new string[0] : row["left"].Split(' ');
                Assert.That(left.Count, Is.EqualTo(expected.Length), string.Join(" ", left));
                for (int i = 0; i < expected.Length; ++i)
                {
                    Assert.That(Matches(expected[i], left[i]), Is.True, string.Join(" ", left));
                }
            }
        }
    }
}
