// Windows-1252, the library's single-byte text, done here: Latin-1 beside a table of the 32
// bytes 0x80 to 0x9F, so that no encoding of the platform (nor its marshaller) is involved.
using System;
using System.Text;

namespace KWORenderMgmt
{
    /// <summary>Text as the library reads it: Windows-1252 bytes.</summary>
    public static class Windows1252
    {
        // What 0x80 to 0x9F stand for; 0 where Windows-1252 leaves the byte undefined.
        static readonly char[] High =
        {
            '\u20AC', '\0', '\u201A', '\u0192', '\u201E', '\u2026', '\u2020', '\u2021',
            '\u02C6', '\u2030', '\u0160', '\u2039', '\u0152', '\0', '\u017D', '\0',
            '\0', '\u2018', '\u2019', '\u201C', '\u201D', '\u2022', '\u2013', '\u2014',
            '\u02DC', '\u2122', '\u0161', '\u203A', '\u0153', '\0', '\u017E', '\u0178',
        };

        /// <summary>The byte of <paramref name="c"/>, or -1 when Windows-1252 has none.</summary>
        public static int ByteOf(char c)
        {
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            {
                return c;
            }
            if (c == '\0')
            {
                return 0;
            }
            for (int i = 0; i < High.Length; ++i)
            {
                if (High[i] == c)
                {
                    return 0x80 + i;
                }
            }
            return -1;
        }

        /// <summary>The character byte <paramref name="b"/> stands for; for the five undefined
        /// bytes, the code point of the same number.</summary>
        public static char CharOf(byte b)
        {
            if (b >= 0x80 && b <= 0x9F && High[b - 0x80] != '\0')
            {
                return High[b - 0x80];
            }
            return (char)b;
        }

        /// <summary>The bytes of <paramref name="text"/>; throws ArgumentException at the first
        /// character Windows-1252 lacks.</summary>
        public static byte[] GetBytes(string text)
        {
            if (text == null)
            {
                throw new ArgumentNullException(nameof(text));
            }
            var data = new byte[text.Length];
            int bad = Encode(text, data, 0);
            if (bad >= 0)
            {
                throw new ArgumentException(Checks.NoFormMessage("text", text, bad, false), nameof(text));
            }
            return data;
        }

        /// <summary>The text of Windows-1252 bytes.</summary>
        public static string GetString(byte[] data, int offset, int count)
        {
            var text = new StringBuilder(count);
            for (int i = offset; i < offset + count; ++i)
            {
                text.Append(CharOf(data[i]));
            }
            return text.ToString();
        }

        /// <summary>Writes the bytes of text into data from offset; returns -1, or the index of
        /// the first character without a byte (what came before it is written).</summary>
        internal static int Encode(string text, byte[] data, int offset)
        {
            for (int i = 0; i < text.Length; ++i)
            {
                char c = text[i];
                if (c < 0x80)
                {
                    data[offset + i] = (byte)c;
                    continue;
                }
                int b = ByteOf(c);
                if (b < 0)
                {
                    return i;
                }
                data[offset + i] = (byte)b;
            }
            return -1;
        }
    }
}
