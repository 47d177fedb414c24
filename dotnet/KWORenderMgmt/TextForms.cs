// The bytes of a text that a reader of the document cannot get back, by where the text lands
// and the document's mode: the library writes them as something else (a line break as a
// space, in the envelope every control byte too), or as a byte that stands for something
// else there (in the envelope's TEXT content 0x9A is the bold toggle, 0x9B the comma).
using System;
using System.Collections.Generic;
using System.Globalization;

namespace KWORenderMgmt
{
    /// <summary>Where a text lands in one mode: the bytes that read back otherwise, and what as.</summary>
    sealed class TextForm
    {
        const string Space = "reads back as a space";
        const string See = "; see the host guide's \"What cannot be told apart\"";

        readonly string where;
        readonly string[] changed = new string[256];
        // NUL, which ends the string early, and every byte of changed: one pass finds either.
        readonly bool[] stops = new bool[256];

        TextForm(string where, IDictionary<int, string> changes)
        {
            this.where = where;
            stops[0] = true;
            foreach (var change in changes)
            {
                changed[change.Key] = change.Value;
                stops[change.Key] = true;
            }
        }

        static Dictionary<int, string> LineBreaks()
        {
            return new Dictionary<int, string> { { 0x0A, Space }, { 0x0D, Space } };
        }

        // Every control byte but tab, which XML refuses and the envelope writes as a space.
        static Dictionary<int, string> Controls()
        {
            var controls = new Dictionary<int, string>();
            for (int b = 0x01; b < 0x20; ++b)
            {
                if (b != 0x09)
                {
                    controls[b] = Space;
                }
            }
            return controls;
        }

        /// <summary>The header's strings and the GUIDs, plain.</summary>
        internal static readonly TextForm CallerPlain = new TextForm("plain mode", LineBreaks());
        /// <summary>The header's strings and the GUIDs, in the envelope.</summary>
        internal static readonly TextForm CallerEnvelope = new TextForm("envelope mode", Controls());
        /// <summary>TEXT content, plain: value strings and the text of rich text. 0x0E is the
        /// bold toggle itself in both modes, so it reads back as what it stands for.</summary>
        internal static readonly TextForm TextPlain = MakeTextPlain();
        /// <summary>TEXT content in the envelope.</summary>
        internal static readonly TextForm TextEnvelope = MakeTextEnvelope();

        static TextForm MakeTextPlain()
        {
            var changes = LineBreaks();
            changes[0x0F] = "reads back as a comma";
            return new TextForm("plain mode", changes);
        }

        static TextForm MakeTextEnvelope()
        {
            var changes = Controls();
            changes.Remove(0x0E);
            changes[0x95] = "is dropped";
            changes[0x96] = "reads back as '-'";
            changes[0x97] = "reads back as '-'";
            changes[0x9A] = "reads back as a toggle of bold";
            changes[0x9B] = "reads back as a comma";
            changes[0x9C] = "reads back as the sign '\u00d7'";
            return new TextForm("envelope mode", changes);
        }

        /// <summary>Whether the byte b is NUL or reads back otherwise.</summary>
        internal bool StopsAt(int b)
        {
            return stops[b];
        }

        /// <summary>Whether data[offset, offset + count) holds a NUL or a byte that reads back
        /// otherwise: the one test every call makes.</summary>
        internal bool Stops(byte[] data, int offset, int count)
        {
            for (int i = offset; i < offset + count; ++i)
            {
                if (stops[data[i]])
                {
                    return true;
                }
            }
            return false;
        }

        /// <summary>Refuses data[offset, offset + count), the bytes of given (null when the host
        /// gave bytes), when it holds a NUL or a byte that reads back otherwise. A secret's
        /// characters are never shown.</summary>
        internal void Check(byte[] data, int offset, int count, string given, string name,
                            string parameter, bool secret = false)
        {
            int nul = Array.IndexOf(data, (byte)0, offset, count);
            if (nul >= 0)
            {
                throw new ArgumentException(Checks.NulMessage(name, nul - offset), parameter);
            }
            for (int i = 0; i < count; ++i)
            {
                byte b = data[offset + i];
                if (!stops[b])
                {
                    continue;
                }
                string shown = secret ? string.Format(CultureInfo.InvariantCulture, "the character at position {0}", i)
                    : given != null ? string.Format(CultureInfo.InvariantCulture, "{0} (position {1})",
                                                    Checks.Quote(given, i), i)
                    : string.Format(CultureInfo.InvariantCulture, "the byte 0x{0:X2} (position {1})", b, i);
                throw new ArgumentException(
                    string.Format(CultureInfo.InvariantCulture, "{0}: {1} {2} in {3}{4}", name, shown, changed[b],
                                  where, See),
                    parameter);
            }
        }
    }
}
