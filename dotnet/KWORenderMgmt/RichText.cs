// Rich text built at run time: the operations and the bytes of the C builder in
// KWORenderRichText.h, with a mistake thrown at the call that makes it.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;

namespace KWORenderMgmt
{
    /// <summary>
    /// A rich text string for <see cref="Document.RichText(int, int, KWORenderMgmt.RichText, int, Size, SizeSwitch)"/>,
    /// built block by block: <see cref="Code(char, int)"/> and <see cref="TabStops"/> add codes
    /// to the block being built, <see cref="Text"/> ends it with its text. <see cref="ToArray"/>
    /// gives the string's bytes, the last block's end included: those of KWORenderRichText.h
    /// and <c>kworender richtext</c> for the same blocks. Each method returns the builder, so
    /// calls can be chained; a refused call changes nothing.
    /// </summary>
    public sealed class RichText
    {
        readonly MemoryStream blocks = new MemoryStream();
        readonly List<byte> codes = new List<byte>();
        // Each block's text, its bytes and as given: checked against a document's mode, all at
        // once first. The forms it passed are kept until the next block, as a string is often
        // laid out many times.
        readonly List<Tuple<byte[], string>> texts = new List<Tuple<byte[], string>>();
        readonly List<byte> joinedTexts = new List<byte>();
        readonly HashSet<TextForm> soundIn = new HashSet<TextForm>();
        byte[] bytes;

        static readonly char[] OneOperandCodes =
        {
            RichTextCode.Attribute, RichTextCode.Line, RichTextCode.Size, RichTextCode.Font,
            RichTextCode.TValue, RichTextCode.SkipB, RichTextCode.SkipE,
        };

        /// <summary>Adds a code with its operand byte (0 to 255) to the block being built:
        /// <see cref="RichTextCode.Attribute"/> ('a'), Line ('l'), Size ('p'), Font ('f'),
        /// TValue ('t'), SkipB ('b') or SkipE ('e').</summary>
        public RichText Code(char letter, int operand)
        {
            if (letter == RichTextCode.TabStops)
            {
                throw new ArgumentException("letter: tab stops are added with TabStops()", nameof(letter));
            }
            if (Array.IndexOf(OneOperandCodes, letter) < 0)
            {
                throw new ArgumentException(string.Format(CultureInfo.InvariantCulture,
                    "letter must be one of 'a', 'l', 'p', 'f', 't', 'b', 'e', not {0}",
                    Checks.Quote(letter.ToString(), 0)), nameof(letter));
            }
            Checks.InRange(operand, "operand", 0, 255);
            codes.Add((byte)letter);
            codes.Add((byte)operand);
            return this;
        }

        /// <summary>Adds an attribute code ('a').</summary>
        public RichText Code(char letter, TextAttribute attribute)
        {
            return Code(letter, (int)attribute);
        }

        /// <summary>Adds a size code ('p').</summary>
        public RichText Code(char letter, Size size)
        {
            return Code(letter, (int)size);
        }

        /// <summary>Adds an 's' code: at most <see cref="Constants.MaxTabStops"/> stops, offsets
        /// from the string's x in layout units (0 to 65535). Only the first block's count is
        /// used.</summary>
        public RichText TabStops(params int[] offsets)
        {
            if (offsets == null)
            {
                throw new ArgumentNullException(nameof(offsets));
            }
            if (offsets.Length > Constants.MaxTabStops)
            {
                throw new ArgumentException(string.Format(CultureInfo.InvariantCulture,
                    "offsets: at most {0} tab stops, not {1}", Constants.MaxTabStops, offsets.Length), nameof(offsets));
            }
            var code = new List<byte> { (byte)RichTextCode.TabStops, (byte)offsets.Length };
            for (int index = 0; index < offsets.Length; ++index)
            {
                int offset = offsets[index];
                if (offset < 0 || offset > 65535)
                {
                    throw new ArgumentOutOfRangeException(nameof(offsets), string.Format(CultureInfo.InvariantCulture,
                        "offsets[{0}] must be from 0 to 65535, not {1}", index, offset));
                }
                code.Add((byte)(offset >> 8));
                code.Add((byte)(offset & 0xFF));
            }
            codes.AddRange(code);
            return this;
        }

        /// <summary>Ends the block with its text; <paramref name="tab"/> adds the tab that moves
        /// the rest of the line to the next tab stop. The text must not hold a NUL or 0x0C.</summary>
        public RichText Text(string text, bool tab = false)
        {
            byte[] data = Checks.Text(text, "text", nameof(text));
            int frame = Array.IndexOf(data, RichTextBytes.Frame, 0, text.Length);
            if (frame >= 0)
            {
                throw new ArgumentException(string.Format(CultureInfo.InvariantCulture,
                    "text: the framing byte 0x0C at position {0} is not allowed in text", frame), nameof(text));
            }
            blocks.WriteByte(RichTextBytes.Frame);
            blocks.Write(codes.ToArray(), 0, codes.Count);
            blocks.WriteByte(RichTextBytes.Frame);
            blocks.Write(data, 0, text.Length);
            if (tab)
            {
                blocks.WriteByte(RichTextBytes.Tab);
            }
            blocks.WriteByte(RichTextBytes.End);
            codes.Clear();
            var own = new byte[text.Length];
            Buffer.BlockCopy(data, 0, own, 0, own.Length);
            texts.Add(Tuple.Create(own, text));
            joinedTexts.AddRange(own);
            joinedTexts.Add(RichTextBytes.Tab);
            bytes = null;
            soundIn.Clear();
            return this;
        }

        /// <summary>The string's bytes, to pass to <see cref="Native.KWO_Render_RTF_String"/>
        /// with their length. Throws InvalidOperationException while the last block has codes
        /// but no text.</summary>
        public byte[] ToArray()
        {
            return (byte[])Bytes().Clone();
        }

        /// <summary>The string's bytes, shared: the document reads them, never changes them.</summary>
        internal byte[] Bytes()
        {
            if (codes.Count > 0)
            {
                throw new InvalidOperationException("the last block has codes but no text: end it with Text()");
            }
            if (bytes == null)
            {
                bytes = blocks.ToArray();
            }
            return bytes;
        }

        /// <summary>Refuses a block text that reads back otherwise in form, once per form and
        /// string.</summary>
        internal void CheckTexts(TextForm form)
        {
            if (soundIn.Contains(form))
            {
                return;
            }
            byte[] joined = joinedTexts.ToArray();
            if (form.Stops(joined, 0, joined.Length))
            {
                for (int block = 0; block < texts.Count; ++block)
                {
                    byte[] data = texts[block].Item1;
                    form.Check(data, 0, data.Length, texts[block].Item2,
                               "text (block " + (block + 1).ToString(CultureInfo.InvariantCulture) + ")", "text");
                }
            }
            soundIn.Add(form);
        }

        /// <summary>The bytes as C string literals show them.</summary>
        public override string ToString()
        {
            string pending = codes.Count > 0 ? ", codes without text " + FormFile.EscapeBytes(codes.ToArray()) : "";
            return "RichText(\"" + FormFile.EscapeBytes(blocks.ToArray()) + "\"" + pending + ")";
        }

        // The codes whose operand is one byte, and the one with a count of 16-bit stops.
        const string OperandCodes = "abeflpt";

        /// <summary>Where each block's text lies in a rich text string of whole blocks, read as
        /// the library reads its codes (an operand is never the end of a code section). A string
        /// that does not start with a block, a block cut short and bytes after the last block,
        /// all of which the library would read otherwise than written, are refused.</summary>
        internal static List<KeyValuePair<int, int>> TextSpans(byte[] data, string name)
        {
            if (data.Length == 0 || data[0] != RichTextBytes.Frame)
            {
                throw new ArgumentException(name + ": rich text starts with a block's 0x0C, not "
                                            + (data.Length == 0 ? "nothing" : string.Format(CultureInfo.InvariantCulture,
                                                   "0x{0:X2}", data[0])), name);
            }
            var spans = new List<KeyValuePair<int, int>>();
            int end = data.Length;
            int position = 0;
            while (position < end)
            {
                if (data[position] != RichTextBytes.Frame)
                {
                    throw new ArgumentException(string.Format(CultureInfo.InvariantCulture,
                        "{0}: byte {1} follows the last block's end but starts no block", name, position), name);
                }
                int block = position;
                ++position;
                if (position < end && data[position] == RichTextBytes.Frame)
                {
                    ++position;
                }
                else
                {
                    while (true)
                    {
                        if (position >= end)
                        {
                            throw new ArgumentException(string.Format(CultureInfo.InvariantCulture,
                                "{0}: the codes of the block at byte {1} are cut short", name, block), name);
                        }
                        byte code = data[position];
                        if (code == RichTextCode.TabStops && position + 1 < end)
                        {
                            position += 1 + 2 * data[position + 1];
                        }
                        else if (OperandCodes.IndexOf((char)code) >= 0)
                        {
                            ++position;
                        }
                        ++position;
                        if (position < end && data[position] == RichTextBytes.Frame)
                        {
                            ++position;
                            break;
                        }
                    }
                }
                int terminator = position < end ? Array.IndexOf(data, RichTextBytes.End, position) : -1;
                if (terminator < 0)
                {
                    throw new ArgumentException(string.Format(CultureInfo.InvariantCulture,
                        "{0}: the block at byte {1} has no terminating NUL", name, block), name);
                }
                spans.Add(new KeyValuePair<int, int>(position, terminator));
                position = terminator + 1;
            }
            return spans;
        }
    }
}
