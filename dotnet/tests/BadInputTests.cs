// Bad input throws before the library is called, naming the parameter: nothing is written
// and no field number is taken, so the next element carries the number it would have had.
using System;
using System.Collections.Generic;
using System.IO;
using KWORenderMgmt;
using NUnit.Framework;

namespace KWORenderMgmt.Tests
{
    [TestFixture]
    public class BadInputTests
    {
        /// <summary>Where a case's call is made: on the first page of a two-page document, on the
        /// only page of a one-page document, or before any page.</summary>
        public enum Place { FirstOfTwoPages, OnlyPage, BeforeAnyPage }

        sealed class Case
        {
            internal string Name;
            internal Action<Document, string> Call;  // the document and a folder of the case's own
            internal Type Error;
            internal string Message;
            internal string Parameter;  // null for exceptions that name none
            internal Place Place = Place.FirstOfTwoPages;
            internal bool Envelope;
        }

        static readonly string Rich = "\x0c";

        static IEnumerable<Case> Cases()
        {
            var outOfRange = typeof(ArgumentOutOfRangeException);
            var argument = typeof(ArgumentException);
            var nullArgument = typeof(ArgumentNullException);
            var state = typeof(InvalidOperationException);
            var formFile = typeof(FormFileException);
            // 16-bit values beyond 16 bits: the library would read 65536 as 0.
            yield return new Case { Name = "x 40000", Call = (d, f) => d.Value(40000, 800, "1"), Error = outOfRange,
                                    Message = "x must be from -32768 to 32767, not 40000", Parameter = "x" };
            yield return new Case { Name = "x 32768", Call = (d, f) => d.Value(32768, 800, "1"), Error = outOfRange,
                                    Message = "not 32768", Parameter = "x" };
            yield return new Case { Name = "y -32769", Call = (d, f) => d.Value(400, -32769, "1"), Error = outOfRange,
                                    Message = "y must be from -32768 to 32767", Parameter = "y" };
            yield return new Case { Name = "x1", Call = (d, f) => d.Rect(40000, 0, 0, 0, 10), Error = outOfRange,
                                    Message = "x1 must be", Parameter = "x1" };
            yield return new Case { Name = "y2", Call = (d, f) => d.Rect(0, 0, 0, -40000, 10), Error = outOfRange,
                                    Message = "y2 must be", Parameter = "y2" };
            yield return new Case { Name = "lineWidth", Call = (d, f) => d.Rect(0, 0, 9, 9, 1 << 16), Error = outOfRange,
                                    Message = "lineWidth must be", Parameter = "lineWidth" };
            yield return new Case { Name = "fill", Call = (d, f) => d.Rect(0, 0, 9, 9, 1, (Fill)(1 << 16)),
                                    Error = outOfRange, Message = "fill must be", Parameter = "fill" };
            yield return new Case { Name = "colour", Call = (d, f) => d.Rect(0, 0, 9, 9, 1, Fill.None, (Colour)(1 << 24)),
                                    Error = outOfRange, Message = "colour must be from 0 to 16777215, not 16777216",
                                    Parameter = "colour" };
            yield return new Case { Name = "arrow y1", Call = (d, f) => d.Arrow(0, 1 << 20, 0, ArrowDirection.Up),
                                    Error = outOfRange, Message = "y1 must be from", Parameter = "y1" };
            yield return new Case { Name = "font", Call = (d, f) => d.RichText(0, 0, new RichText().Text("x"), font: 1 << 15),
                                    Error = outOfRange, Message = "font must be", Parameter = "font" };
            yield return new Case { Name = "size", Call = (d, f) => d.RichText(0, 0, new RichText().Text("x"), size: (Size)(-32769)),
                                    Error = outOfRange, Message = "size must be", Parameter = "size" };
            yield return new Case { Name = "sizeSwitch",
                                    Call = (d, f) => d.RichText(0, 0, new RichText().Text("x"), sizeSwitch: (SizeSwitch)int.MinValue),
                                    Error = outOfRange, Message = "sizeSwitch must be", Parameter = "sizeSwitch" };
            // A direction or kind that is not one of the header's.
            yield return new Case { Name = "direction 4", Call = (d, f) => d.Arrow(0, 0, 0, (ArrowDirection)4),
                                    Error = outOfRange, Parameter = "direction",
                                    Message = "direction must be one of ArrowDirection.Right (0), ArrowDirection.Left (1), "
                                              + "ArrowDirection.Down (2), ArrowDirection.Up (3), not 4" };
            yield return new Case { Name = "direction -1", Call = (d, f) => d.Arrow(0, 0, 0, (ArrowDirection)(-1)),
                                    Error = outOfRange, Message = "not -1", Parameter = "direction" };
            yield return new Case { Name = "kind 5", Call = (d, f) => d.Value(0, 0, "1", (ValueKind)5), Error = outOfRange,
                                    Message = "kind must be one of ValueKind.Plain (0), ValueKind.Bold (266), "
                                              + "ValueKind.Shifted (536936714), not 5", Parameter = "kind" };
            // Null strings.
            yield return new Case { Name = "text null", Call = (d, f) => d.Value(0, 0, null), Error = nullArgument,
                                    Message = "text must be a string", Parameter = "text" };
            yield return new Case { Name = "rich text null", Call = (d, f) => d.RichText(0, 0, (RichText)null),
                                    Error = nullArgument, Message = "text must be a RichText", Parameter = "text" };
            yield return new Case { Name = "rich text bytes null", Call = (d, f) => d.RichText(0, 0, (byte[])null),
                                    Error = nullArgument, Message = "text must be bytes", Parameter = "text" };
            yield return new Case { Name = "formFile null", Call = (d, f) => d.Page(null, "RETURN"), Error = nullArgument,
                                    Message = "formFile must be a string", Parameter = "formFile" };
            yield return new Case { Name = "formName null", Call = (d, f) => d.Page(Built.FormFile, null),
                                    Error = nullArgument, Message = "formName must be a string", Parameter = "formName" };
            // Text the library cannot take as it is.
            yield return new Case { Name = "no Windows-1252 form", Call = (d, f) => d.Value(0, 0, "\u0141\u00f3d\u017a"),
                                    Error = argument, Parameter = "text",
                                    Message = "text: the character '\u0141' (U+0141) at position 0 has no Windows-1252 form" };
            yield return new Case { Name = "later in the text", Call = (d, f) => d.Value(0, 0, "Total \u20ac5 \u2192 6"),
                                    Error = argument, Message = "'\u2192' (U+2192) at position 9", Parameter = "text" };
            yield return new Case { Name = "outside the BMP", Call = (d, f) => d.Value(0, 0, "a\U0001F600"),
                                    Error = argument, Message = "'\U0001F600' (U+1F600) at position 1", Parameter = "text" };
            yield return new Case { Name = "undefined byte", Call = (d, f) => d.Value(0, 0, "a\u0081"), Error = argument,
                                    Message = "'\\x81' (U+0081) at position 1", Parameter = "text" };
            yield return new Case { Name = "NUL", Call = (d, f) => d.Value(0, 0, "48\u0000250"), Error = argument,
                                    Message = "text: the NUL at position 2 is not allowed in text", Parameter = "text" };
            yield return new Case { Name = "NUL in a rich text", Call = (d, f) => d.RichText(0, 0, new RichText().Text("a\0")),
                                    Error = argument, Message = "text: the NUL at position 1", Parameter = "text" };
            yield return new Case { Name = "form name NUL", Call = (d, f) => d.Page(Built.FormFile, "RETURN\0"),
                                    Error = argument, Message = "formName: the NUL", Parameter = "formName" };
            yield return new Case { Name = "form name letter", Call = (d, f) => d.Page(Built.FormFile, "\u0141\u00f3d"),
                                    Error = argument, Message = "formName: the character", Parameter = "formName" };
            yield return new Case { Name = "form file NUL", Call = (d, f) => d.Page("tax\0.vxo", "RETURN"),
                                    Error = argument, Message = "formFile: the NUL", Parameter = "formFile" };
            // A character that reads back otherwise in the mode at hand.
            foreach (var c in new[]
                     {
                         Tuple.Create("\u0161", "reads back as a toggle of bold"), Tuple.Create("\u203a", "reads back as a comma"),
                         Tuple.Create("\u0153", "reads back as the sign '\u00d7'"), Tuple.Create("\u2022", "is dropped"),
                         Tuple.Create("\u2013", "reads back as '-'"), Tuple.Create("\u2014", "reads back as '-'"),
                         Tuple.Create("\u0001", "reads back as a space"),
                     })
            {
                string text = "Ka" + c.Item1 + "par";
                yield return new Case { Name = "envelope " + c.Item1, Call = (d, f) => d.Value(0, 0, text), Error = argument,
                                        Envelope = true, Parameter = "text",
                                        Message = "text: " + Checks.Quote(text, 2) + " (position 2) " + c.Item2
                                                  + " in envelope mode; see the host guide's \"What cannot be told apart\"" };
            }
            yield return new Case { Name = "envelope rich text", Envelope = true, Error = argument, Parameter = "text",
                                    Call = (d, f) => d.RichText(0, 0, new RichText().Text("x").Text("Ka\u0161par")),
                                    Message = "text (block 2): '\u0161' (position 2) reads back as a toggle of bold" };
            yield return new Case { Name = "envelope rich text bytes", Envelope = true, Error = argument, Parameter = "text",
                                    Call = (d, f) => d.RichText(0, 0, Bytes.Ascii(Rich + "a\x41" + Rich + "Ka\x9apar\0")),
                                    Message = "text (block 1): the byte 0x9A (position 2) reads back as a toggle of bold" };
            yield return new Case { Name = "plain 0x0F", Call = (d, f) => d.Value(0, 0, "1\u000f5"), Error = argument,
                                    Parameter = "text", Message = "text: '\\x0f' (position 1) reads back as a comma in plain mode" };
            yield return new Case { Name = "plain line feed", Call = (d, f) => d.Value(0, 0, "a\nb"), Error = argument,
                                    Parameter = "text", Message = "text: '\\n' (position 1) reads back as a space in plain mode" };
            yield return new Case { Name = "plain rich text", Call = (d, f) => d.RichText(0, 0, new RichText().Text("1\u000f5")),
                                    Error = argument, Parameter = "text",
                                    Message = "text (block 1): '\\x0f' (position 1) reads back as a comma in plain mode" };
            // Rich text the library would read otherwise than written: nothing, or a part.
            yield return new Case { Name = "open rich text", Call = (d, f) => d.RichText(0, 0, new RichText().Code('a', 0x40)),
                                    Error = state, Message = "codes but no text" };
            yield return new Case { Name = "no block", Call = (d, f) => d.RichText(0, 0, Bytes.Ascii("Total")), Error = argument,
                                    Message = "text: rich text starts with a block's 0x0C, not 0x54", Parameter = "text" };
            yield return new Case { Name = "empty", Call = (d, f) => d.RichText(0, 0, new byte[0]), Error = argument,
                                    Message = "starts with a block", Parameter = "text" };
            yield return new Case { Name = "codes cut short", Call = (d, f) => d.RichText(0, 0, Bytes.Ascii(Rich + "a\x40l")),
                                    Error = argument, Message = "the codes of the block at byte 0 are cut short",
                                    Parameter = "text" };
            yield return new Case { Name = "stops cut short", Error = argument, Message = "cut short", Parameter = "text",
                                    Call = (d, f) => d.RichText(0, 0, Bytes.Ascii(Rich + "s\x02\x01\x00" + Rich + Rich + "x\0")) };
            yield return new Case { Name = "no terminator", Error = argument, Parameter = "text",
                                    Call = (d, f) => d.RichText(0, 0, Bytes.Ascii(Rich + Rich + "ab\0" + Rich + "a\x41" + Rich + "Total")),
                                    Message = "the block at byte 5 has no terminating NUL" };
            yield return new Case { Name = "after the last block", Error = argument, Parameter = "text",
                                    Call = (d, f) => d.RichText(0, 0, Bytes.Ascii(Rich + Rich + "ab\0x")),
                                    Message = "byte 5 follows the last block's end but starts no block" };
            yield return new Case { Name = "tab stop", Call = (d, f) => d.RichText(0, 0, new RichText().TabStops(65536).Text("x")),
                                    Error = outOfRange, Message = "offsets[0] must be from 0 to 65535, not 65536",
                                    Parameter = "offsets" };
            yield return new Case { Name = "operand", Call = (d, f) => d.RichText(0, 0, new RichText().Code('l', 256).Text("x")),
                                    Error = outOfRange, Message = "operand must be from 0 to 255, not 256", Parameter = "operand" };
            // Calls out of order.
            yield return new Case { Name = "a page beyond pages", Call = (d, f) => d.Page(Forms.Blank, "BLANK"), Error = state,
                                    Message = "pages: the document was opened with pages=1, and they are all written",
                                    Place = Place.OnlyPage };
            yield return new Case { Name = "an element before the first page", Call = (d, f) => d.Value(400, 800, "1"),
                                    Error = state, Message = "an element comes before the first Page()",
                                    Place = Place.BeforeAnyPage };
            // Form files.
            yield return new Case { Name = "missing form file", Call = (d, f) => d.Page(Path.Combine(f, "missing.vxo"), "NOTHERE"),
                                    Error = typeof(FileNotFoundException), Message = "no form file " };
            yield return new Case { Name = "misspelt form name", Call = (d, f) => d.Page(Built.FormFile, "RETRUN"),
                                    Error = formFile,
                                    Message = "tax_return.vxo: no form named \"RETRUN\" (the file holds RETURN, SCHEDULE)" };
            yield return new Case { Name = "unprintable form name", Call = (d, f) => d.Page(Built.FormFile, "RE\tTURN\u0161"),
                                    Error = formFile, Message = "no form named \"RE\\tTURN\\x9A\"" };
            yield return new Case { Name = "header revision 2", Error = formFile, Message = "bad.vxo: header revision is 2, expected 1",
                                    Call = (d, f) =>
                                    {
                                        File.WriteAllBytes(Path.Combine(f, "bad.vxo"), Forms.Record(0, new byte[] { 1, 0 }, 2));
                                        d.Page(Path.Combine(f, "bad.vxo"), "A");
                                    } };
            yield return new Case { Name = "record cut short", Error = formFile,
                                    Message = "bad.vxo: form A: rect record at offset 46 has length 24, expected at least 32",
                                    Call = (d, f) =>
                                    {
                                        File.WriteAllBytes(Path.Combine(f, "bad.vxo"),
                                                           Forms.FileBytes(Forms.Form("A", Forms.Record(2, new byte[20]))));
                                        d.Page(Path.Combine(f, "bad.vxo"), "A");
                                    } };
            yield return new Case { Name = "a folder", Call = (d, f) => d.Page(f, "FORMA"), Error = formFile,
                                    Message = ": not a regular file" };
        }

        static readonly string NextValue = "TEXT\n.X 158\n.Y 376\n.H 8\n.B 0\n.A 0\n.N ";

        [Test]
        public void EachBadInputThrowsWritesNothingAndTakesNoNumber()
        {
            var failures = new List<string>();
            foreach (Case c in Cases())
            {
                try
                {
                    Check(c);
                }
                catch (AssertionException error)
                {
                    failures.Add(c.Name + ": " + error.Message);
                }
            }
            Assert.That(failures, Is.Empty);
        }

        static void Check(Case c)
        {
            using (var scratch = new Scratch())
            {
                var target = new MemoryStream();
                FieldNumber.Set(0);
                ValueTuple<string, string>? envelope = null;
                if (c.Envelope)
                {
                    envelope = ("{1}", "{2}");
                }
                using (var doc = new Document(target, pages: c.Place == Place.OnlyPage ? 1 : 2, envelope: envelope))
                {
                    string expectedNumber = "0001";
                    if (c.Place != Place.BeforeAnyPage)
                    {
                        doc.Page(Forms.Blank, "BLANK");
                        doc.Value(400, 800, "first");
                        expectedNumber = "0002";
                    }
                    doc.Flush();
                    byte[] before = target.ToArray();
                    Exception thrown = null;
                    try
                    {
                        c.Call(doc, scratch.Folder);
                    }
                    catch (Exception error)
                    {
                        thrown = error;
                    }
                    Assert.That(thrown, Is.Not.Null, "no exception");
                    Assert.That(thrown.GetType(), Is.EqualTo(c.Error), thrown.ToString());
                    StringAssert.Contains(c.Message, thrown.Message);
                    if (c.Parameter != null)
                    {
                        Assert.That(((ArgumentException)thrown).ParamName, Is.EqualTo(c.Parameter));
                    }
                    doc.Flush();
                    Assert.That(target.ToArray(), Is.EqualTo(before), "written");
                    if (c.Place == Place.BeforeAnyPage)
                    {
                        doc.Page(Forms.Blank, "BLANK");
                    }
                    doc.Value(400, 800, "next");
                    doc.Flush();
                    byte[] after = target.ToArray();
                    StringAssert.StartsWith(NextValue + expectedNumber + "\n",
                                            Bytes.Text(after).Substring(before.Length + (c.Place == Place.BeforeAnyPage
                                                                                          ? Forms.BlankPage.Length : 0)));
                    if (c.Place != Place.OnlyPage)
                    {
                        doc.Page(Forms.Blank, "BLANK");
                    }
                    doc.End();
                }
            }
        }

        [Test]
        public void ADocumentRefusedForItsArgumentsCreatesNoFileAndNeverShowsAGuid()
        {
            using (var scratch = new Scratch())
            {
                string path = scratch["form.txt"];
                var cases = new List<Tuple<Action, Type, string>>
                {
                    Tuple.Create((Action)(() => new Document(path, title: "\u0141\u00f3d\u017a")), typeof(ArgumentException),
                                 "title: the character '\u0141'"),
                    Tuple.Create((Action)(() => new Document(path, language: null)), typeof(ArgumentNullException),
                                 "language must be a string"),
                    Tuple.Create((Action)(() => new Document(path, pages: -1)), typeof(ArgumentOutOfRangeException),
                                 "pages must be from 0 to 2147483647, not -1"),
                    Tuple.Create((Action)(() => new Document(path, title: "a\nb")), typeof(ArgumentException),
                                 "title: '\\n' (position 1) reads back as a space in plain mode"),
                    Tuple.Create((Action)(() => new Document(path, envelope: ("{1}", (string)null))), typeof(ArgumentNullException),
                                 "envelope passwordGuid must be a string"),
                    Tuple.Create((Action)(() => new Document(path, envelope: ("{Zq9\u0001}", "{2}"))),
                                 typeof(ArgumentException),
                                 "envelope userGuid: the character at position 4 reads back as a space in envelope mode"),
                    Tuple.Create((Action)(() => new Document(path, envelope: ("{1}", "{Zq\u01419}"))),
                                 typeof(ArgumentException),
                                 "envelope passwordGuid: a character at position 3 has no Windows-1252 form"),
                    Tuple.Create((Action)(() => new Document(path, envelope: ("{Zq9\0}", "{2}"))),
                                 typeof(ArgumentException), "envelope userGuid: the NUL at position 4"),
                    Tuple.Create((Action)(() => new Document((string)null)), typeof(ArgumentNullException), "path must be"),
                    Tuple.Create((Action)(() => new Document((Stream)null)), typeof(ArgumentNullException), "stream must be"),
                    Tuple.Create((Action)(() => new Document("")), typeof(ArgumentException), "path: an empty path"),
                };
                foreach (var c in cases)
                {
                    Exception thrown = null;
                    try
                    {
                        c.Item1();
                    }
                    catch (Exception error)
                    {
                        thrown = error;
                    }
                    Assert.That(thrown, Is.Not.Null, c.Item3);
                    Assert.That(thrown.GetType(), Is.EqualTo(c.Item2), thrown.ToString());
                    StringAssert.Contains(c.Item3, thrown.Message);
                    // A GUID is a secret: a message says where the fault is, never what it holds.
                    StringAssert.DoesNotContain("Zq", thrown.Message);
                    Assert.That(scratch.Names(), Is.Empty);
                }
                new Document(new MemoryStream(), pages: 0).End();  // none of them was left open
            }
        }
    }
}
