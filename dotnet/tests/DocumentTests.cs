// A document's targets (a path or a Stream), when its bytes reach them, how it ends, its
// lifetime, and the rules for call order, open documents and threads.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text.RegularExpressions;
using System.Threading;
using KWORenderMgmt;
using NUnit.Framework;

namespace KWORenderMgmt.Tests
{
    /// <summary>A stream that records what each write got, to see when the bytes arrive.</summary>
    sealed class Recorder : MemoryStream
    {
        internal readonly List<byte[]> Writes = new List<byte[]>();

        public override void Write(byte[] buffer, int offset, int count)
        {
            var piece = new byte[count];
            Buffer.BlockCopy(buffer, offset, piece, 0, count);
            Writes.Add(piece);
            base.Write(buffer, offset, count);
        }
    }

    /// <summary>A stream whose writes fail after the first room bytes, as a full disk's do.</summary>
    sealed class FullDisk : MemoryStream
    {
        int room;

        internal FullDisk(int room) { this.room = room; }

        public override void Write(byte[] buffer, int offset, int count)
        {
            if (count > room)
            {
                throw new IOException("No space left on device");
            }
            room -= count;
            base.Write(buffer, offset, count);
        }
    }

    [TestFixture]
    public class DocumentTests
    {
        static readonly string Elements =
            "TEXT\n.X 158\n.Y 376\n.H 8\n.B 0\n.A 0\n.N 0001\n.S 10CN\n.E 48\u000f250\n"
            + "BOX\n.X 83\n.Y 202\n.W 100\n.H 100\n.S 0\n.T 1\n.N 0002\n"
            + "ARROW\n.X 83\n.Y 229\n.T 0\n.O R\n.N 0003\n";
        const string End = "ASCIIDATAAPPR\nEND\n";

        static void ThreeElements(Document doc)
        {
            doc.Value(400, 800, "48,250");
            doc.Rect(100, 200, 500, 600, lineWidth: 10);
            doc.Arrow(100, 200, 300, ArrowDirection.Right);
        }

        [Test]
        public void TheHostDocumentIsHostCsToAPathAndToAMemoryStream()
        {
            byte[] expected = Programs.Output(Built.Path("KWO_EXAMPLE_HOST"), Built.FormFile);
            using (var scratch = new Scratch())
            {
                using (var doc = new Document(scratch["host.txt"], pages: 2, title: "Annual Return", language: "EN"))
                {
                    Host.WriteDocument(doc, Built.FormFile);
                }
                Assert.That(File.ReadAllBytes(scratch["host.txt"]), Is.EqualTo(expected));
                Assert.That(scratch.Names(), Is.EqualTo(new[] { "host.txt" }));
            }
            var target = new MemoryStream();
            using (var doc = new Document(target, pages: 2, title: "Annual Return", language: "EN"))
            {
                Host.WriteDocument(doc, Built.FormFile);
            }
            Assert.That(target.ToArray(), Is.EqualTo(expected));
            Assert.That(File.ReadAllBytes(System.IO.Path.Combine(Built.SourceDir, "examples", "host_expected.txt")),
                        Is.EqualTo(expected));
        }

        [Test]
        public void EnvelopeModeIsKworenderRenderEnvelope()
        {
            var envelope = ("{6F9619FF-8B86-D011-B42D-00C04FC964FF}", "pass & <word>");
            byte[] expected = Programs.Output(Built.Kworender, "render", Built.FormFile, "RETURN", "schedule",
                                              "--envelope", "--user-guid", envelope.Item1, "--password-guid",
                                              envelope.Item2, "--title", "Tom & Jerry", "--language", "EN");
            // The tool numbers each page's elements from 1.
            byte[] written = Bytes.Document(doc =>
            {
                doc.Page(Built.FormFile, "RETURN");
                FieldNumber.Set(0);
                doc.Page(Built.FormFile, "schedule");
            }, pages: 2, title: "Tom & Jerry", language: "EN", envelope: envelope);
            Assert.That(Bytes.Text(written), Is.EqualTo(Bytes.Text(expected)));
            StringAssert.StartsWith("<KWOFILE>", Bytes.Text(written));
        }

        [Test]
        public void APathAndAStreamGetTheSameDocument()
        {
            using (var scratch = new Scratch())
            {
                var target = new MemoryStream();
                foreach (object to in new object[] { scratch["form.txt"], target })
                {
                    FieldNumber.Set(0);
                    using (var doc = to is string ? new Document((string)to, title: "T", language: "EN")
                                                  : new Document((Stream)to, title: "T", language: "EN"))
                    {
                        doc.Page(Forms.Blank, "BLANK");
                        ThreeElements(doc);
                        doc.End();
                    }
                }
                string data = Bytes.Text(File.ReadAllBytes(scratch["form.txt"]));
                StringAssert.StartsWith("FORMINFORMATION\n.S T\n.L EN\n", data);
                StringAssert.EndsWith(".P 1\n" + Bytes.Text(Forms.BlankPage) + Elements + End, data);
                Assert.That(Bytes.Text(target.ToArray()), Is.EqualTo(data));
            }
        }

        [Test]
        public void AStreamGetsTheBytesInPiecesAndWholeAtPageFlushAndEnd()
        {
            var recorder = new Recorder();
            FieldNumber.Set(0);
            using (var doc = new Document(recorder, pages: 2))
            {
                // The header waits for the first page, which could name the target as its form file.
                Assert.That(recorder.Writes, Is.Empty);
                doc.Page(Forms.Blank, "BLANK");
                StringAssert.EndsWith(Bytes.Text(Forms.BlankPage), Bytes.Text(recorder.ToArray()));
                int written = recorder.Writes.Count;
                doc.Value(400, 800, "48,250");
                Assert.That(recorder.Writes.Count, Is.EqualTo(written));  // held back
                doc.Flush();
                StringAssert.EndsWith(".E 48\u000f250\n", Bytes.Text(recorder.ToArray()));
                written = recorder.Writes.Count;
                for (int i = 0; i < 1000; ++i)
                {
                    doc.Arrow(100, 200, 300, ArrowDirection.Right);
                }
                var pieces = recorder.Writes.GetRange(written, recorder.Writes.Count - written);
                Assert.That(pieces.Count, Is.GreaterThanOrEqualTo(5));
                foreach (byte[] piece in pieces)
                {
                    StringAssert.StartsWith("ARROW\n", Bytes.Text(piece));
                    StringAssert.EndsWith("\n", Bytes.Text(piece));
                    Assert.That(piece.Length, Is.InRange(1024, 8192));
                }
                doc.Page(Forms.Blank, "BLANK");
                Assert.That(Bytes.Occurrences(Bytes.Text(recorder.ToArray()), "ARROW\n"), Is.EqualTo(1000));
                doc.End();
            }
            StringAssert.EndsWith(Bytes.Text(Forms.BlankPage).Replace("01", "02") + End, Bytes.Text(recorder.ToArray()));
        }

        [Test]
        public void APathGetsTheDocumentOnlyAtTheEndWithTheModeItHad()
        {
            using (var scratch = new Scratch())
            {
                string path = scratch["form.txt"];
                File.WriteAllText(path, "old\n");
                Programs.Output("/bin/chmod", "640", path);
                using (var doc = new Document(path))
                {
                    doc.Page(Forms.Blank, "BLANK");
                    doc.Value(400, 800, "1");
                    doc.Flush();
                    Assert.That(File.ReadAllText(path), Is.EqualTo("old\n"));
                    // The document is written beside the path, in the same folder.
                    Assert.That(scratch.Names().Length, Is.EqualTo(2));
                    StringAssert.IsMatch(@"^\.kworendermgmt-[0-9a-f]{16}\.tmp$", scratch.Names()[0]);
                    doc.End();
                }
                StringAssert.EndsWith(".E 1\n" + End, File.ReadAllText(path));
                Assert.That(Bytes.Text(Programs.Output("/usr/bin/stat", "-c", "%a", path)), Is.EqualTo("640\n"));
                Assert.That(scratch.Names(), Is.EqualTo(new[] { "form.txt" }));
            }
        }

        [TestCase(false, TestName = "a new path")]
        [TestCase(true, TestName = "an existing path")]
        public void APathIsLeftAsItWasAfterAnExceptionAndAfterDisposeWithoutEnd(bool existing)
        {
            using (var scratch = new Scratch())
            {
                string path = scratch["form.txt"];
                if (existing)
                {
                    File.WriteAllText(path, "old\n");
                }
                using (var doc = new Document(path, pages: 2))
                {
                    doc.Page(Forms.Blank, "BLANK");
                    doc.Value(400, 800, "1");
                    Assert.Throws<ArgumentOutOfRangeException>(() => doc.Value(40000, 800, "2"));
                    Assert.Throws<FormFileException>(() => doc.Page(Forms.Blank, "NOTHERE"));
                    doc.Flush();
                    Assert.That(File.Exists(path), Is.EqualTo(existing));
                    Assert.That(doc.Ended, Is.False);
                }
                Assert.That(scratch.Names(), Is.EqualTo(existing ? new[] { "form.txt" } : new string[0]));
                if (existing)
                {
                    Assert.That(File.ReadAllText(path), Is.EqualTo("old\n"));
                }
            }
        }

        [Test]
        public void DisposeWithoutEndGivesAStreamEveryCallButNoEnd()
        {
            var target = new MemoryStream();
            using (var doc = new Document(target))
            {
                doc.Page(Forms.Blank, "BLANK");
                doc.Value(400, 800, "1");
            }
            StringAssert.EndsWith(".E 1\n", Bytes.Text(target.ToArray()));
            StringAssert.DoesNotContain("END", Bytes.Text(target.ToArray()));
        }

        [Test]
        public void EndingWithPagesMissingThrowsAndLeavesAPathAsItWas()
        {
            using (var scratch = new Scratch())
            {
                string path = scratch["form.txt"];
                File.WriteAllText(path, "old\n");
                var doc = new Document(path, pages: 2);
                doc.Page(Forms.Blank, "BLANK");
                var error = Assert.Throws<InvalidOperationException>(() => doc.End());
                StringAssert.Contains("opened with pages=2 and 1 was written", error.Message);
                Assert.That(doc.Ended, Is.True);
                Assert.That(File.ReadAllText(path), Is.EqualTo("old\n"));
                Assert.That(scratch.Names(), Is.EqualTo(new[] { "form.txt" }));
            }
        }

        static readonly Action<Document>[] ElementCalls =
        {
            doc => doc.Value(400, 800, "1"),
            doc => doc.Rect(100, 200, 500, 600, lineWidth: 10),
            doc => doc.Arrow(100, 200, 300, ArrowDirection.Right),
            doc => doc.RichText(1000, 2000, new RichText().Text("x")),
        };

        [Test]
        public void AnElementBeforeTheFirstPageIsRefusedAndTakesNoNumber()
        {
            foreach (var call in ElementCalls)
            {
                var target = new MemoryStream();
                FieldNumber.Set(0);
                using (var doc = new Document(target))
                {
                    var error = Assert.Throws<InvalidOperationException>(() => call(doc));
                    StringAssert.Contains("an element comes before the first Page()", error.Message);
                    doc.Page(Forms.Blank, "BLANK");
                    call(doc);
                    doc.End();
                }
                StringAssert.Contains("\n.N 0001\n", Bytes.Text(target.ToArray()));
            }
        }

        [Test]
        public void ACallOnAnEndedDocumentIsRefused()
        {
            var calls = new List<Action<Document>>(ElementCalls)
            {
                doc => doc.Page(Forms.Blank, "BLANK"),
                doc => doc.Flush(),
                doc => doc.End(),
            };
            foreach (var call in calls)
            {
                var target = new MemoryStream();
                var doc = new Document(target, pages: 0);
                doc.End();
                long ended = target.Length;
                var error = Assert.Throws<ObjectDisposedException>(() => call(doc));
                StringAssert.Contains("the document has ended", error.Message);
                Assert.That(target.Length, Is.EqualTo(ended));
                doc.Dispose();  // does nothing on an ended document
            }
        }

        [Test]
        public void ASecondOpenDocumentIsRefusedUntilTheFirstEnds()
        {
            var first = new Document(new MemoryStream());
            var second = new MemoryStream();
            var error = Assert.Throws<InvalidOperationException>(() => new Document(second));
            StringAssert.Contains("another Document is open", error.Message);
            Assert.That(second.Length, Is.EqualTo(0));
            first.Dispose();
            new Document(second, pages: 0).End();
            Assert.That(second.Length, Is.GreaterThan(0));
        }

        [Test]
        public void ADocumentNobodyDisposesIsFinalisedAndLeavesNothingBehind()
        {
            using (var scratch = new Scratch())
            {
                // Dropped on a thread of their own, whose stack goes with it: Mono's collector
                // scans stacks conservatively and may keep what a live frame once held.
                var dropping = new Thread(() =>
                {
                    for (int i = 0; i < 200; ++i)
                    {
                        var doc = new Document(scratch["form.txt"]);
                        doc.Page(Forms.Blank, "BLANK");
                        doc.Value(400, 800, "1");
                    }
                });
                dropping.Start();
                dropping.Join();
                GC.Collect();
                GC.WaitForPendingFinalizers();
                Assert.That(scratch.Names(), Is.Empty);
                new Document(new MemoryStream(), pages: 0).End();
            }
        }

        [Test]
        public void PagesAreNumberedOnAndNoMoreThanDeclared()
        {
            var target = new MemoryStream();
            using (var doc = new Document(target, pages: 2))
            {
                doc.Page(Built.FormFile, "RETURN");
                doc.Page(Built.FormFile, "SCHEDULE", number: 7);
                long written = target.Length;
                var error = Assert.Throws<InvalidOperationException>(() => doc.Page(Built.FormFile, "RETURN"));
                StringAssert.Contains("pages=2", error.Message);
                Assert.That(target.Length, Is.EqualTo(written));
                doc.End();
            }
            var pages = Regex.Matches(Bytes.Text(target.ToArray()), @"PAGE\n\.P (\d+)\n");
            Assert.That(pages.Count, Is.EqualTo(2));
            Assert.That(pages[0].Groups[1].Value + " " + pages[1].Groups[1].Value, Is.EqualTo("01 07"));
        }

        [Test]
        public void APageLeavesTheFieldNumberAlone()
        {
            byte[] written = Bytes.Document(doc =>
            {
                FieldNumber.Set(41);
                doc.Page(Built.FormFile, "SCHEDULE");
                doc.Value(400, 800, "x");
            });
            var numbers = Regex.Matches(Bytes.Text(written), @"\n\.N (\d{4,})\n");
            // The schedule's eight elements carry 0042 to 0049, the value after them 0050.
            Assert.That(numbers[0].Groups[1].Value, Is.EqualTo("0042"));
            Assert.That(numbers[numbers.Count - 1].Groups[1].Value, Is.EqualTo("0050"));
        }

        [Test]
        public void FieldNumberSetTakesTheEndsOfTheRange()
        {
            foreach (var number in new[] { Tuple.Create(int.MaxValue, "-2147483648"), Tuple.Create(-5, "-004") })
            {
                byte[] written = Bytes.Document(doc =>
                {
                    Assert.That(FieldNumber.Set(number.Item1), Is.EqualTo(number.Item1));
                    doc.Page(Forms.Blank, "BLANK");
                    doc.Value(400, 800, "x");
                });
                StringAssert.Contains("\n.N " + number.Item2 + "\n", Bytes.Text(written));
            }
        }

        [Test]
        public void CallsFromSeveralThreadsDoNotInterleave()
        {
            byte[] written = Bytes.Document(doc =>
            {
                doc.Page(Forms.Blank, "BLANK");
                var threads = new List<Thread>();
                for (int t = 0; t < 4; ++t)
                {
                    threads.Add(new Thread(() =>
                    {
                        for (int i = 0; i < 500; ++i)
                        {
                            doc.Value(400, 800, "x");
                        }
                    }));
                }
                threads.ForEach(thread => thread.Start());
                threads.ForEach(thread => thread.Join());
            });
            var numbers = Regex.Matches(Bytes.Text(written), @"\n\.N (\d{4,})\n");
            Assert.That(numbers.Count, Is.EqualTo(2000));
            for (int i = 0; i < numbers.Count; ++i)
            {
                Assert.That(numbers[i].Groups[1].Value, Is.EqualTo((i + 1).ToString("D4")));
            }
            Assert.That(Bytes.Occurrences(Bytes.Text(written), "TEXT\n.X 158\n.Y 376\n.H 8\n.B 0\n.A 0\n.N "),
                        Is.EqualTo(2000));
        }

        [TestCase(0, TestName = "at the header")]
        [TestCase(400, TestName = "at an element")]
        public void AFailingStreamThrowsAndEndsTheDocument(int room)
        {
            var doc = new Document(new FullDisk(room));
            var error = Assert.Throws<IOException>(() =>
            {
                doc.Page(Forms.Blank, "BLANK");
                for (int i = 0; i < 100; ++i)
                {
                    doc.Value(400, 800, "48,250");
                }
                doc.End();
            });
            StringAssert.Contains("No space left", error.Message);
            Assert.That(doc.Ended, Is.True);
            new Document(new MemoryStream(), pages: 0).End();  // the failed one is not left open
        }

        [Test]
        public void AFailingDeviceThrowsNamingIt()
        {
            var doc = new Document("/dev/full");
            var error = Assert.Throws<IOException>(() => doc.Page(Forms.Blank, "BLANK"));
            Assert.That(error.Message, Is.EqualTo("/dev/full: No space left on device"));
            Assert.That(doc.Ended, Is.True);
        }

        [Test]
        public void ErrorsAboutAPathNameTheCallersPath()
        {
            using (var scratch = new Scratch())
            {
                string missing = System.IO.Path.Combine(scratch.Folder, "missing", "form.txt");
                var opening = Assert.Throws<FileNotFoundException>(() => new Document(missing));
                Assert.That(opening.Message, Is.EqualTo(missing + ": No such file or directory"));
                // The path turns into a folder before the end: the rename fails.
                string path = scratch["form.txt"];
                var doc = new Document(path);
                doc.Page(Forms.Blank, "BLANK");
                Directory.CreateDirectory(path);
                File.WriteAllText(System.IO.Path.Combine(path, "inside"), "");
                var ending = Assert.Throws<IOException>(() => doc.End());
                Assert.That(ending.Message, Is.EqualTo(path + ": Is a directory"));
                Assert.That(scratch.Names(), Is.EqualTo(new[] { "form.txt" }));
            }
        }

        [Test]
        public void AFileStreamOnThePagesFormFileIsRefusedAndTheFileKept()
        {
            using (var scratch = new Scratch())
            {
                string form = scratch["form.vxo"];
                File.Copy(Forms.Blank, form);
                byte[] before = File.ReadAllBytes(form);
                using (var stream = new FileStream(form, FileMode.Append, FileAccess.Write, FileShare.ReadWrite))
                using (var doc = new Document(stream))
                {
                    var error = Assert.Throws<ArgumentException>(() => doc.Page(form, "BLANK"));
                    Assert.That(error.Message, Is.StringStarting(form + ": is the input " + form + " itself; not writing over it"));
                    Assert.That(error.ParamName, Is.EqualTo("formFile"));
                    stream.Flush();
                    Assert.That(File.ReadAllBytes(form), Is.EqualTo(before));
                }
            }
        }

        [Test]
        public void AFolderOrAReadOnlyStreamIsRefusedAndCreatesNothing()
        {
            using (var scratch = new Scratch())
            {
                var folder = Assert.Throws<IOException>(() => new Document(scratch.Folder));
                Assert.That(folder.Message, Is.EqualTo(scratch.Folder + ": Is a directory"));
                var closed = new MemoryStream();
                closed.Dispose();
                StringAssert.Contains("the target stream is closed",
                                      Assert.Throws<ArgumentException>(() => new Document(closed)).Message);
                File.WriteAllText(scratch["kept"], "kept\n");
                using (var reading = new FileStream(scratch["kept"], FileMode.Open, FileAccess.Read))
                {
                    StringAssert.Contains("not open for writing",
                                          Assert.Throws<ArgumentException>(() => new Document(reading)).Message);
                }
                Assert.That(scratch.Names(), Is.EqualTo(new[] { "kept" }));
                Assert.That(File.ReadAllText(scratch["kept"]), Is.EqualTo("kept\n"));
                new Document(new MemoryStream(), pages: 0).End();  // none of them was left open
            }
        }
    }
}
