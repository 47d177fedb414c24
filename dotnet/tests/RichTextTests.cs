// RichText builds the bytes of the C builder (KWORenderRichText.h) for the same calls, lays out
// to the TEXT elements kworender richtext prints, and refuses what the C builder refuses,
// leaving itself unchanged.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Text;
using KWORenderMgmt;
using NUnit.Framework;

namespace KWORenderMgmt.Tests
{
    [TestFixture]
    public class RichTextTests
    {
        /// <summary>A block: its codes in order (letter 's' with stops for tab stops), its text and
        /// whether a tab ends it.</summary>
        sealed class Block
        {
            internal List<Tuple<char, int[]>> Codes = new List<Tuple<char, int[]>>();
            internal string Text;
            internal bool Tab;

            internal Block(string text, bool tab, params object[] codes)
            {
                Text = text;
                Tab = tab;
                for (int i = 0; i < codes.Length; i += 2)
                {
                    var operand = codes[i + 1] as int[] ?? new[] { (int)codes[i + 1] };
                    Codes.Add(Tuple.Create((char)codes[i], operand));
                }
            }
        }

        static readonly Dictionary<string, Block[]> Strings = new Dictionary<string, Block[]>
        {
            { "signed by", new[]
                {
                    new Block("Signed by ", false, 'l', 1, 'a', 0x40, 's', new[] { 700 }),
                    new Block("Jane", false, 'a', 0x41), new Block(" Doe", true, 'a', 0x40),
                    new Block("Date: 15 April, 2002", false),
                } },
            { "one block", new[] { new Block("Total", false, 'a', 0x41, 'l', 1) } },
            { "no codes", new[] { new Block("plain", false) } },
            { "empty text", new[] { new Block("", false, 'a', 0x40), new Block("", true, 'a', 0x41) } },
            { "every code", new[] { new Block("all", false, 'a', 0x40, 'l', 0, 'p', 7, 'f', 3, 't', 1, 'b', 7, 'e', 255) } },
            { "operand bytes that frame", new[] { new Block("twelve", false, 'p', 0x0C, 'l', 0x00) } },
            { "stops at the edges", new[]
                {
                    new Block("a", true, 'a', 0x40, 's', new[] { 0, 255, 256, 65535 }), new Block("b", true),
                    new Block("c", false),
                } },
            { "no stops", new[] { new Block("x", true, 's', new int[0]), new Block("y", false) } },
            { "32 stops", new[] { new Block("wide", true, 'a', 0x40, 's', Enumerable.Range(1, 32).Select(i => 100 * i).ToArray()) } },
            { "windows-1252 and marks", new[]
                {
                    new Block("\u00c6r\u00f8 \u000e12\u000e \u00d7 \u201cq\u201d \u2030", false, 'a', 0x40, 'l', 1),
                    new Block("tab\tinside", false, 'l', 2),
                } },
            { "quotes and backslash", new[] { new Block("say \"x\" \\ y", false, 'a', 0x40) } },
        };

        internal static IEnumerable<TestCaseData> Names()
        {
            return Strings.Keys.Select(name => new TestCaseData(name).SetName(name));
        }

        static RichText Build(Block[] blocks)
        {
            var text = new RichText();
            foreach (Block block in blocks)
            {
                foreach (var code in block.Codes)
                {
                    if (code.Item1 == 's')
                    {
                        text.TabStops(code.Item2);
                    }
                    else
                    {
                        text.Code(code.Item1, code.Item2[0]);
                    }
                }
                text.Text(block.Text, block.Tab);
            }
            return text;
        }

        static string Hex(byte[] data)
        {
            return data.Length == 0 ? "-" : BitConverter.ToString(data).Replace("-", "");
        }

        /// <summary>The blocks as the operations the C builder program reads: its calls.</summary>
        static byte[] CBuilderScript(Block[] blocks)
        {
            var lines = new StringBuilder();
            foreach (Block block in blocks)
            {
                foreach (var code in block.Codes)
                {
                    lines.Append(code.Item1 == 's'
                                     ? "stops " + code.Item2.Length + string.Concat(code.Item2.Select(o => " " + o))
                                     : "code " + (int)code.Item1 + " " + code.Item2[0]).Append('\n');
                }
                lines.Append(block.Tab ? "text_tab " : "text ").Append(Hex(Windows1252.GetBytes(block.Text))).Append('\n');
            }
            return Encoding.ASCII.GetBytes(lines.ToString());
        }

        /// <summary>The blocks as form source block lines, for kworender richtext.</summary>
        static byte[] BlockLines(Block[] blocks)
        {
            var lines = new StringBuilder();
            foreach (Block block in blocks)
            {
                lines.Append("block");
                foreach (var code in block.Codes)
                {
                    lines.Append(' ').Append(code.Item1).Append('=')
                         .Append(code.Item1 == 's' ? "[" + string.Join(",", code.Item2) + "]" : code.Item2[0].ToString());
                }
                lines.Append(" \"");
                foreach (byte b in Windows1252.GetBytes(block.Text + (block.Tab ? "\t" : "")))
                {
                    lines.Append(b == 0x5C ? "\\\\" : b == 0x22 ? "\\\"" : b >= 0x20 && b < 0x7F ? ((char)b).ToString()
                                                                        : string.Format("\\x{0:X2}", b));
                }
                lines.Append("\"\n");
            }
            return Encoding.ASCII.GetBytes(lines.ToString());
        }

        [TestCaseSource("Names")]
        public void TheBytesAreTheCBuildersAndTheElementsKworenderRichtexts(string name)
        {
            Block[] blocks = Strings[name];
            RichText text = Build(blocks);
            Ran c = Programs.Run(Built.Path("KWO_RICH_TEXT_C"), new string[0], input: CBuilderScript(blocks));
            Assert.That(c.Status, Is.EqualTo(0), c.Errors);
            Assert.That(text.ToArray(), Is.EqualTo(c.Output));

            Ran printed = Programs.Run(Built.Kworender, new[] { "richtext", "--elements", "-x", "1000", "-y", "2000",
                                                                "--size", "7", "--size-switch", "3", "-" },
                                       input: BlockLines(blocks));
            Assert.That(printed.Status, Is.EqualTo(0), printed.Errors);
            string output = Bytes.Text(printed.Output);
            int lengthLine = output.IndexOf("\nlength ", StringComparison.Ordinal);
            int elementsStart = output.IndexOf('\n', lengthLine + 1) + 1;
            Assert.That(output.Substring(lengthLine + 8, elementsStart - lengthLine - 9),
                        Is.EqualTo(text.ToArray().Length.ToString()));
            var target = new MemoryStream();
            using (var doc = new Document(target))
            {
                doc.Page(Forms.Blank, "BLANK");
                doc.Flush();
                long page = target.Length;
                FieldNumber.Set(0);
                doc.RichText(1000, 2000, text, size: Size.Switched, sizeSwitch: SizeSwitch.On);
                doc.Flush();
                Assert.That(Bytes.Text(target.ToArray()).Substring((int)page), Is.EqualTo(output.Substring(elementsStart)));
            }
        }

        [Test]
        public void ARefusedCallThrowsAndChangesNothing()
        {
            var calls = new List<Tuple<Action<RichText>, Type, string>>
            {
                Tuple.Create((Action<RichText>)(t => t.Code('s', 1)), typeof(ArgumentException), "letter: tab stops are added with TabStops()"),
                Tuple.Create((Action<RichText>)(t => t.Code('x', 1)), typeof(ArgumentException), "letter must be one of"),
                Tuple.Create((Action<RichText>)(t => t.Code('a', 256)), typeof(ArgumentOutOfRangeException), "operand must be from 0 to 255, not 256"),
                Tuple.Create((Action<RichText>)(t => t.Code('a', -1)), typeof(ArgumentOutOfRangeException), "not -1"),
                Tuple.Create((Action<RichText>)(t => t.TabStops(new int[33])), typeof(ArgumentException), "offsets: at most 32 tab stops, not 33"),
                Tuple.Create((Action<RichText>)(t => t.TabStops(1, -1)), typeof(ArgumentOutOfRangeException), "offsets[1] must be from 0 to 65535, not -1"),
                Tuple.Create((Action<RichText>)(t => t.TabStops(null)), typeof(ArgumentNullException), "offsets"),
                Tuple.Create((Action<RichText>)(t => t.Text("a\u000cb")), typeof(ArgumentException), "text: the framing byte 0x0C at position 1"),
                Tuple.Create((Action<RichText>)(t => t.Text("\u0141")), typeof(ArgumentException), "has no Windows-1252 form"),
                Tuple.Create((Action<RichText>)(t => t.Text(null)), typeof(ArgumentNullException), "text must be a string"),
            };
            foreach (var call in calls)
            {
                var text = new RichText().Code('a', 0x41).Text("Total").Code('l', 2);
                Exception thrown = null;
                try
                {
                    call.Item1(text);
                }
                catch (Exception error)
                {
                    thrown = error;
                }
                Assert.That(thrown, Is.Not.Null, call.Item3);
                Assert.That(thrown.GetType(), Is.EqualTo(call.Item2), thrown.ToString());
                StringAssert.Contains(call.Item3, thrown.Message);
                // What was built goes on as if the call had not been made.
                text.Text("Sum");
                Assert.That(text.ToArray(), Is.EqualTo(new RichText().Code('a', 0x41).Text("Total").Code('l', 2).Text("Sum").ToArray()));
            }
            var open = new RichText().Text("x").Code('a', 0x40);
            StringAssert.Contains("codes but no text", Assert.Throws<InvalidOperationException>(() => open.ToArray()).Message);
        }

        [Test]
        public void TheExampleNoteIsHostCsNoteByLetterOrByName()
        {
            byte[] note = new RichText().Code('a', 0x41).Code('l', 1).TabStops(1400)
                                        .Text("Checked by", tab: true).Code('a', 0x40).Text("J. Smith").ToArray();
            Assert.That(Bytes.Text(note), Is.EqualTo("\x0c" + "a\x41l\x01s\x01\x05\x78\x0c" + "Checked by\t\0\x0c" + "a\x40\x0c"
                                                     + "J. Smith\0"));
            byte[] named = new RichText().Code(RichTextCode.Attribute, TextAttribute.Bold).Code(RichTextCode.Line, 1)
                                         .TabStops(1400).Text("Checked by", tab: true)
                                         .Code(RichTextCode.Attribute, TextAttribute.Normal).Text("J. Smith").ToArray();
            Assert.That(named, Is.EqualTo(note));
        }
    }
}
