// Checks of what a host passes, made before any call into the library: a value the library
// would read otherwise than meant (cut to 16 bits, ended at a NUL, a character it has no
// byte for) is refused with an exception that names the parameter.
using System;
using System.Globalization;
using System.Text;

namespace KWORenderMgmt
{
    static class Checks
    {
        internal const int Int16Min = -32768;
        internal const int Int16Max = 32767;

        internal static ArgumentOutOfRangeException OutOfRange(string name, long low, long high, long value)
        {
            return new ArgumentOutOfRangeException(
                name, string.Format(CultureInfo.InvariantCulture, "{0} must be from {1} to {2}, not {3}",
                                    name, low, high, value));
        }

        /// <summary>A coordinate, width or flag: the library reads 16 bits of it.</summary>
        internal static void Int16(int value, string name)
        {
            if (value < Int16Min || value > Int16Max)
            {
                throw OutOfRange(name, Int16Min, Int16Max, value);
            }
        }

        internal static void InRange(long value, string name, long low, long high)
        {
            if (value < low || value > high)
            {
                throw OutOfRange(name, low, high, value);
            }
        }

        /// <summary>Refuses an enum value the header does not define.</summary>
        internal static void Defined<T>(T value, string name) where T : struct
        {
            if (!Enum.IsDefined(typeof(T), value))
            {
                var allowed = new StringBuilder();
                foreach (T member in Enum.GetValues(typeof(T)))
                {
                    if (allowed.Length > 0)
                    {
                        allowed.Append(", ");
                    }
                    allowed.Append(typeof(T).Name).Append('.').Append(member)
                           .Append(" (").Append(Convert.ToInt64(member, CultureInfo.InvariantCulture)).Append(')');
                }
                throw new ArgumentOutOfRangeException(
                    name, string.Format(CultureInfo.InvariantCulture, "{0} must be one of {1}, not {2}",
                                        name, allowed, Convert.ToInt64(value, CultureInfo.InvariantCulture)));
            }
        }

        /// <summary>A character as messages show it, quoted, control characters escaped, and
        /// its code point.</summary>
        internal static string Describe(string text, int position)
        {
            return string.Format(CultureInfo.InvariantCulture, "{0} (U+{1:X4})", Quote(text, position),
                                 CodePointAt(text, position));
        }

        /// <summary>The character at position, quoted, control characters escaped.</summary>
        internal static string Quote(string text, int position)
        {
            int codePoint = CodePointAt(text, position);
            string shown;
            switch (codePoint)
            {
            case '\n': shown = "\\n"; break;
            case '\r': shown = "\\r"; break;
            case '\t': shown = "\\t"; break;
            case '\'': shown = "\\'"; break;
            case '\\': shown = "\\\\"; break;
            default:
                shown = codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)
                    ? string.Format(CultureInfo.InvariantCulture, "\\x{0:x2}", codePoint)
                    : codePoint >= 0xD800 && codePoint <= 0xDFFF  // a lone surrogate
                    ? string.Format(CultureInfo.InvariantCulture, "\\u{0:x4}", codePoint)
                    : char.ConvertFromUtf32(codePoint);
                break;
            }
            return "'" + shown + "'";
        }

        static int CodePointAt(string text, int position)
        {
            return char.IsHighSurrogate(text[position]) && position + 1 < text.Length
                   && char.IsLowSurrogate(text[position + 1])
                ? char.ConvertToUtf32(text[position], text[position + 1])
                : text[position];
        }

        internal static string NoFormMessage(string name, string text, int position, bool secret)
        {
            string character = secret ? "a character" : "the character " + Describe(text, position);
            return string.Format(CultureInfo.InvariantCulture, "{0}: {1} at position {2} has no Windows-1252 form",
                                 name, character, position);
        }

        internal static string NulMessage(string name, int position)
        {
            return string.Format(CultureInfo.InvariantCulture, "{0}: the NUL at position {1} is not allowed in text",
                                 name, position);
        }

        /// <summary>text as the library's bytes, with room for the NUL that ends them. A null
        /// string, a NUL, and a character Windows-1252 lacks are refused; a secret's characters
        /// are never shown.</summary>
        internal static byte[] Text(string text, string name, string parameter, bool secret = false)
        {
            if (text == null)
            {
                throw new ArgumentNullException(parameter, name + " must be a string, not null");
            }
            var data = new byte[text.Length + 1];
            int bad = Windows1252.Encode(text, data, 0);
            if (bad >= 0)
            {
                throw new ArgumentException(NoFormMessage(name, text, bad, secret), parameter);
            }
            int nul = text.IndexOf('\0');
            if (nul >= 0)
            {
                throw new ArgumentException(NulMessage(name, nul), parameter);
            }
            return data;
        }
    }
}
