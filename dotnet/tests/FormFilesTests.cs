// The package reads form files as kworender does: Page refuses what kworender render refuses,
// in the same words, and FormFile.List says of every form what kworender list --json says,
// for the tool's test forms (a form for each way a walk ends among them), the example forms
// and damaged copies of them.
using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Web.Script.Serialization;
using KWORenderMgmt;
using NUnit.Framework;

namespace KWORenderMgmt.Tests
{
    [TestFixture]
    public class FormFilesTests
    {
        Scratch scratch;
        List<string> built;

        [TestFixtureSetUp]
        public void BuildTheForms()
        {
            scratch = new Scratch();
            built = new List<string>();
            var sources = new List<string>();
            string toolData = Path.Combine(Built.SourceDir, "tools", "kworender", "tests", "data");
            sources.AddRange(Directory.GetFiles(toolData, "*.src"));
            sources.AddRange(Directory.GetFiles(Path.Combine(toolData, "walk_endings"), "*.src"));
            sources.AddRange(Directory.GetFiles(Path.Combine(Built.SourceDir, "examples", "forms"), "*.src"));
            sources.Sort(StringComparer.Ordinal);
            foreach (string source in sources)
            {
                string target = scratch[Path.GetFileNameWithoutExtension(source) + ".vxo"];
                if (Programs.Run(Built.Kworender, new[] { "build", source, "-o", target }).Status == 0)
                {
                    built.Add(target);
                }
            }
            Assert.That(built.Count, Is.GreaterThanOrEqualTo(8));
        }

        [TestFixtureTearDown]
        public void RemoveTheForms()
        {
            if (scratch != null)
            {
                scratch.Dispose();
            }
        }

        /// <summary>kworender render's message for the form, without its prefix, or null when
        /// it renders.</summary>
        static string RenderRefusal(string path, string name)
        {
            Ran ran = Programs.Run(Built.Kworender, new[] { "render", path, name });
            if (ran.Status == 0)
            {
                return null;
            }
            string[] lines = ran.Errors.TrimEnd('\n').Split('\n');
            Assert.That(ran.Status == 1 && lines.Length == 1, Is.True, ran.Errors);
            StringAssert.StartsWith("kworender: ", lines[0]);
            return lines[0].Substring("kworender: ".Length);
        }

        /// <summary>Page's FormFileException message, or null when the page is written.</summary>
        static string PageRefusal(string path, string name)
        {
            using (var doc = new Document(new MemoryStream(), pages: 2))
            {
                doc.Page(Forms.Blank, "BLANK");
                try
                {
                    doc.Page(path, name);
                }
                catch (FormFileException error)
                {
                    return error.Message;
                }
                return null;
            }
        }

        /// <summary>The names the file's directory holds (none when it fails its checks), and a
        /// misspelt one beside each, ASCII alone, as the tool takes them from its arguments.</summary>
        static List<string> Names(string path)
        {
            var names = new List<string>();
            IList<FormEntry> forms;
            try
            {
                forms = FormFile.List(path);
            }
            catch (FormFileException)
            {
                return new List<string> { "FORMA" };
            }
            foreach (FormEntry form in forms)
            {
                if (form.Name.Length == 0 || Encoding.UTF8.GetByteCount(form.Name) != form.Name.Length
                    || form.Name.IndexOf('\t') >= 0)
                {
                    continue;
                }
                var swapped = new StringBuilder();
                foreach (char c in form.Name)
                {
                    swapped.Append(char.IsUpper(c) ? char.ToLowerInvariant(c) : char.ToUpperInvariant(c));
                }
                names.Add(form.Name);
                names.Add(swapped.ToString());
                names.Add(form.Name.Substring(0, form.Name.Length - 1) + "Q");
            }
            return names;
        }

        [Test]
        public void PageRefusesWhatRenderRefusesInTheSameWords()
        {
            int refused = 0, accepted = 0;
            foreach (string path in built)
            {
                foreach (string name in Names(path))
                {
                    string expected = RenderRefusal(path, name);
                    Assert.That(PageRefusal(path, name), Is.EqualTo(expected), Path.GetFileName(path) + " " + name);
                    refused += expected != null ? 1 : 0;
                    accepted += expected == null ? 1 : 0;
                }
            }
            Assert.That(refused, Is.GreaterThanOrEqualTo(5));
            Assert.That(accepted, Is.GreaterThanOrEqualTo(5));
        }

        /// <summary>What kworender list --json says of the file's forms, as text, or null.</summary>
        static string ToolListing(string path)
        {
            Ran ran = Programs.Run(Built.Kworender, new[] { "list", "--json", path });
            if (ran.Output.Length == 0)
            {
                return null;
            }
            var json = new JavaScriptSerializer().Deserialize<Dictionary<string, object>>(Encoding.UTF8.GetString(ran.Output));
            var lines = new StringBuilder();
            foreach (Dictionary<string, object> form in (ArrayList)json["forms"])
            {
                object endType, message;
                lines.AppendFormat("{0} {1} {2} {3} {4} {5} {6} {7} {8} {9} {10} {11}\n", form["index"], form["name"],
                                   form["offset"], form["records"], form["rects"], form["texts"], form["arrows"],
                                   form["skipped"], form["ends_with"], form["end_offset"],
                                   form.TryGetValue("end_type", out endType) ? endType : Absent,
                                   form.TryGetValue("message", out message) ? message : Absent);
            }
            return lines.ToString();
        }

        // A member the JSON leaves out, or a null of the package's.
        const string Absent = "(none)";

        static string PackageListing(string path)
        {
            IList<FormEntry> forms;
            try
            {
                forms = FormFile.List(path);
            }
            catch (FormFileException)
            {
                return null;
            }
            var lines = new StringBuilder();
            foreach (FormEntry form in forms)
            {
                lines.AppendFormat("{0} {1} {2} {3} {4} {5} {6} {7} {8} {9} {10} {11}\n", form.Index, form.Name,
                                   form.Offset, form.Records, form.Rects, form.Texts, form.Arrows, form.Skipped,
                                   form.EndsWith, form.EndOffset, form.EndType.HasValue ? (object)form.EndType : Absent,
                                   form.Message ?? Absent);
            }
            return lines.ToString();
        }

        [Test]
        public void EveryFormsReadingIsWhatKworenderListSays()
        {
            foreach (string path in built)
            {
                Assert.That(PackageListing(path), Is.EqualTo(ToolListing(path)), Path.GetFileName(path));
            }
        }

        [Test]
        public void DamagedFilesAreReadAndRefusedAsKworenderReadsThem()
        {
            var random = new Random(20270104);
            string path = scratch["damaged.vxo"];
            var seeds = built.FindAll(p => Array.IndexOf(new[] { "two_forms", "tax_return", "shapes" },
                                                         Path.GetFileNameWithoutExtension(p)) >= 0);
            Assert.That(seeds.Count, Is.EqualTo(3));
            var lengths = new byte[] { 0, 1, 3, 4, 5, 9, 19, 20, 27, 28, 31, 32, 40, 64, 255 };
            foreach (string seed in seeds)
            {
                byte[] data = File.ReadAllBytes(seed);
                for (int i = 0; i < 60; ++i)
                {
                    // A byte changed, a record's length changed, or the end cut off.
                    var damaged = (byte[])data.Clone();
                    int at = random.Next(data.Length);
                    switch (random.Next(3))
                    {
                    case 0: damaged[at] = (byte)random.Next(256); break;
                    case 1: damaged[at] = lengths[random.Next(lengths.Length)]; break;
                    default: Array.Resize(ref damaged, at); break;
                    }
                    File.WriteAllBytes(path, damaged);
                    string shown = BitConverter.ToString(damaged);
                    Assert.That(PackageListing(path), Is.EqualTo(ToolListing(path)), shown);
                    List<string> names = Names(path);
                    foreach (string name in names.GetRange(0, Math.Min(3, names.Count)))
                    {
                        Assert.That(PageRefusal(path, name), Is.EqualTo(RenderRefusal(path, name)), shown + " " + name);
                    }
                }
            }
        }

        internal static readonly object[] Refusals =
        {
            new object[] { new byte[0], "too short for a header record (0 bytes)" },
            new object[] { Forms.Record(0, new byte[] { 1, 0 }, 2), "header revision is 2, expected 1" },
            new object[] { Forms.Record(0, new byte[] { 0, 0 }, 1), "header entry count is 0: the directory is empty" },
            new object[] { Concat(Forms.Record(0, new byte[] { 2, 0 }, 1), new byte[40]),
                           "the directory of 2 entries needs 86 bytes, the file has 46 bytes" },
            new object[] { Forms.FileBytes(Forms.Form("A", Forms.Record(2, new byte[20]))),
                           "form A: rect record at offset 46 has length 24, expected at least 32" },
            new object[] { Forms.FileBytes(Forms.Form("A", Forms.Record(2, new byte[28]))),
                           "form A: the stream reaches the end of the file at offset 78 without an end-of-form record" },
            new object[] { Forms.FileBytes(Forms.Form("A", Forms.Record(5, new byte[24], length: 64))),
                           "form A: record at offset 46 is cut short: its length is 64, the file has 28 bytes left" },
            new object[] { Forms.FileBytes(Forms.Form("A", Forms.Record(6, length: 0))),
                           "form A: record at offset 46 has length 0" },
            new object[] { Forms.FileBytes(Forms.Form("A", new byte[0])), "form A: no record at offset 46: the file ends at 46" },
        };

        static byte[] Concat(byte[] first, byte[] second)
        {
            var both = new byte[first.Length + second.Length];
            first.CopyTo(both, 0);
            second.CopyTo(both, first.Length);
            return both;
        }

        [TestCaseSource("Refusals")]
        public void AFormFileExceptionSaysWhatIsWrong(byte[] data, string message)
        {
            string path = scratch["bad.vxo"];
            File.WriteAllBytes(path, data);
            Assert.That(PageRefusal(path, "A"), Is.EqualTo(path + ": " + message));
        }

        [Test]
        public void ASoundFormBesideABrokenOneIsWritten()
        {
            string path = scratch["mixed.vxo"];
            File.WriteAllBytes(path, Forms.FileBytes(Forms.Form("GOOD", Forms.EndOfForm),
                                                     Forms.Form("BAD", Forms.Record(2, new byte[4]))));
            Assert.That(PageRefusal(path, "good"), Is.Null);
            StringAssert.Contains("form BAD:", PageRefusal(path, "BAD"));
        }

        [Test]
        public void AMissingPathFallsBackToTheFormNameBesideIt()
        {
            File.Copy(Built.FormFile, scratch["RETURN.vxo"], true);
            var target = new MemoryStream();
            using (var doc = new Document(target))
            {
                doc.Page(scratch["missing.xyz"], "RETURN");
                doc.End();
            }
            StringAssert.Contains("\nBOX\n", Bytes.Text(target.ToArray()));
            // That file too must hold the form by name.
            File.Copy(Built.FormFile, scratch["OTHER.vxo"], true);
            StringAssert.Contains("OTHER.vxo: no form named \"OTHER\"", PageRefusal(scratch["missing.xyz"], "OTHER"));
            var missing = Assert.Throws<FileNotFoundException>(() => PageRefusal(scratch["missing.xyz"], "NOTHERE"));
            Assert.That(missing.Message, Is.EqualTo("no form file " + scratch["missing.xyz"] + " (nor "
                                                    + scratch["NOTHERE.vxo"] + ")"));
        }

        [Test]
        public void TheFileBesideAMissingPathIsNamedByTheFormNamesBytes()
        {
            // The library joins the form name's bytes into the path: \u00e9 is the byte 0xE9 there,
            // which is no UTF-8, so the shell makes the file.
            Programs.Output("/bin/sh", "-c", "cp \"$0\" \"$1/R$(printf '\\351')SUM$(printf '\\311').vxo\"",
                            Built.FormFile, scratch.Folder);
            StringAssert.Contains("no form named \"R\\xE9SUM\\xC9\"", PageRefusal(scratch["missing.xyz"], "R\u00e9SUM\u00c9"));
        }

        [Test]
        public void AFormNameIsLookedUpWithoutRegardToAsciiCase()
        {
            Func<string, string> page = name => Bytes.Text(Bytes.Document(doc => doc.Page(Built.FormFile, name)));
            Assert.That(page("schedule"), Is.EqualTo(page("SCHEDULE")));
            Assert.That(page("schedule"), Is.Not.EqualTo(page("RETURN")));
        }
    }
}
