// Form files read as the library reads them: the header and directory checks, the lookup of a
// form by name and the walk of its record stream, each failure said in the words kworender
// uses, so that Document.Page refuses what the library would render wrongly or not at all.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;

namespace KWORenderMgmt
{
    /// <summary>A form file the library cannot render as asked: its header or directory fails
    /// the library's checks, it holds no form of the name given, or that form's records cannot
    /// all be read. The message says what is wrong, as kworender says it.</summary>
    public class FormFileException : IOException
    {
        /// <summary>A form file refused for the reason in message.</summary>
        public FormFileException(string message) : base(message) { }
    }

    /// <summary>One form of a form file's directory, with its stream's walk: what
    /// <c>kworender list --json</c> says of it.</summary>
    public sealed class FormEntry
    {
        internal FormEntry(int index, byte[] name, long offset, FormFile.Walk walk)
        {
            Index = index;
            NameBytes = name;
            Name = Windows1252.GetString(name, 0, name.Length);
            Offset = offset;
            Records = walk.Records;
            Rects = walk.Rects;
            Texts = walk.Texts;
            Arrows = walk.Arrows;
            Skipped = walk.Skipped;
            EndsWith = walk.EndsWith;
            EndOffset = walk.EndOffset;
            EndType = walk.EndsWith == FormFile.Other ? walk.EndType : (int?)null;
            Message = walk.Problem;
        }

        /// <summary>The entry's place in the directory, from 0.</summary>
        public int Index { get; }
        /// <summary>The form's name, up to its first NUL, as Windows-1252 text.</summary>
        public string Name { get; }
        /// <summary>The name's bytes.</summary>
        public byte[] NameBytes { get; }
        /// <summary>The offset of the form's record stream.</summary>
        public long Offset { get; }
        /// <summary>Records walked before the one that ended the walk, or before the problem:
        /// Rects + Texts + Arrows + Skipped.</summary>
        public int Records { get; }
        /// <summary>Rect records.</summary>
        public int Rects { get; }
        /// <summary>Text records.</summary>
        public int Texts { get; }
        /// <summary>Arrow records.</summary>
        public int Arrows { get; }
        /// <summary>Records passed over.</summary>
        public int Skipped { get; }
        /// <summary>How the walk ended: "end" at an end-of-form record; "other" at a record of a
        /// type that is not part of a form (see EndType), where the library stops as at an end;
        /// "cut" where the file ends before the stream does; "error" at a record the library
        /// cannot use. A form is rendered whole only after "end" or "other".</summary>
        public string EndsWith { get; }
        /// <summary>The offset of the record that ended the walk, or of the problem.</summary>
        public long EndOffset { get; }
        /// <summary>The type of the record that ended the walk, for "other" alone; null
        /// otherwise.</summary>
        public int? EndType { get; }
        /// <summary>What is wrong, for "cut" and "error", as kworender says it after the form's
        /// name; null otherwise.</summary>
        public string Message { get; }
    }

    /// <summary>Reads form files as the library does.</summary>
    public static class FormFile
    {
        const int RecordHeader = 4;  // type (1 byte), revision (1 byte), length (2 bytes)
        const int Revision = 1;      // the only revision a header or directory entry may have
        const int HeaderType = 0, HeaderLength = 6;  // the header record, with its entry count
        const int EntryType = 1, EntryLength = 40;   // a directory entry: name, stream offset
        const int NameOffset = 4, NameWidth = 32, StreamOffset = 36;
        const int ReadSize = 128 * 1024;  // more than any record, so one read holds it

        // How a walk ended: at an end-of-form record, at a record of a type that is not part of
        // a form, where the file ends before the stream does, or at a record the library cannot
        // use.
        internal const string End = "end", Other = "other", Cut = "cut", Error = "error";

        enum Role { Element, Skipped, EndOfForm, EndsWalk }

        // What each record type does to a form's walk, the word for it, and the length its
        // fields need. Types not listed end the walk.
        static void RecordType(int type, out Role role, out string word, out int smallest)
        {
            switch (type)
            {
            case 2: role = Role.Element; word = "rect"; smallest = 32; return;
            case 3: role = Role.Element; word = "text"; smallest = 20; return;
            case 4: role = Role.EndOfForm; word = "end"; smallest = RecordHeader; return;
            case 5: role = Role.Element; word = "arrow"; smallest = 28; return;
            case 6:
            case 7:
            case 8: role = Role.Skipped; word = ""; smallest = RecordHeader; return;
            default: role = Role.EndsWalk; word = ""; smallest = RecordHeader; return;
            }
        }

        /// <summary>The forms of the form file at path, each with its stream's walk. Throws
        /// FormFileException when the header or directory fails the library's checks.</summary>
        public static IList<FormEntry> List(string path)
        {
            if (path == null)
            {
                throw new ArgumentNullException(nameof(path));
            }
            using (var file = new FileStream(path, FileMode.Open, FileAccess.Read))
            {
                try
                {
                    return List(file);
                }
                catch (FormFileException error)
                {
                    throw new FormFileException(path + ": " + error.Message);
                }
            }
        }

        /// <summary>The forms of a form file read from a seekable stream.</summary>
        public static IList<FormEntry> List(Stream file)
        {
            var data = new FormBytes(file);
            var walks = new Dictionary<long, Walk>();
            var forms = new List<FormEntry>();
            foreach (var entry in ReadDirectory(data))
            {
                Walk walk;
                if (!walks.TryGetValue(entry.Offset, out walk))
                {
                    walk = walks[entry.Offset] = WalkStream(data, entry.Offset);
                }
                forms.Add(new FormEntry(entry.Index, entry.Name, entry.Offset, walk));
            }
            return forms;
        }

        /// <summary>Printable ASCII as it is, \\, \" and \t escaped, every other byte as \xHH.</summary>
        internal static string EscapeBytes(byte[] data)
        {
            var text = new StringBuilder();
            foreach (byte b in data)
            {
                if (b == 0x5C || b == 0x22)
                {
                    text.Append('\\').Append((char)b);
                }
                else if (b == 0x09)
                {
                    text.Append("\\t");
                }
                else if (b >= 0x20 && b <= 0x7E)
                {
                    text.Append((char)b);
                }
                else
                {
                    text.AppendFormat(CultureInfo.InvariantCulture, "\\x{0:X2}", b);
                }
            }
            return text.ToString();
        }

        static string ByteCount(long n)
        {
            return n == 1 ? "1 byte" : n.ToString(CultureInfo.InvariantCulture) + " bytes";
        }

        static int U16(byte[] data, int at)
        {
            return data[at] | data[at + 1] << 8;
        }

        static long U32(byte[] data, int at)
        {
            return (long)((uint)data[at] | (uint)data[at + 1] << 8 | (uint)data[at + 2] << 16
                          | (uint)data[at + 3] << 24);
        }

        /// <summary>A form file's bytes, read on demand through a buffer from the offsets a walk
        /// needs.</summary>
        sealed class FormBytes
        {
            readonly Stream file;
            byte[] window = new byte[0];
            long windowOffset;
            long size = -1;

            internal FormBytes(Stream file) { this.file = file; }

            /// <summary>Up to length bytes from offset, fewer only where the file ends.</summary>
            internal byte[] Read(long offset, int length)
            {
                long start = offset - windowOffset;
                if (start >= 0 && start + length <= window.Length)
                {
                    return Slice(window, (int)start, length);
                }
                file.Seek(offset, SeekOrigin.Begin);
                var buffer = new byte[Math.Max(length, ReadSize)];
                int got = 0;
                while (got < buffer.Length)
                {
                    int n = file.Read(buffer, got, buffer.Length - got);
                    if (n <= 0)
                    {
                        break;
                    }
                    got += n;
                }
                window = Slice(buffer, 0, got);
                windowOffset = offset;
                return Slice(window, 0, Math.Min(length, got));
            }

            internal long Size()
            {
                if (size < 0)
                {
                    size = file.Seek(0, SeekOrigin.End);
                }
                return size;
            }

            static byte[] Slice(byte[] data, int start, int length)
            {
                var slice = new byte[Math.Min(length, data.Length - start)];
                Buffer.BlockCopy(data, start, slice, 0, slice.Length);
                return slice;
            }
        }

        sealed class Entry
        {
            internal int Index;
            internal byte[] Name;  // up to the first NUL, as the library compares it
            internal long Offset;
        }

        /// <summary>How one stream's walk went, as kworender list --json reports it.</summary>
        internal struct Walk
        {
            internal int Rects, Texts, Arrows, Skipped;
            internal string EndsWith;  // End, Other, Cut or Error
            internal long EndOffset;   // of the record that ended the walk, or of the problem
            internal int EndType;      // the type of the record that ended the walk
            internal string Problem;   // for Cut and Error

            /// <summary>The records read before the one that ended the walk, or before the
            /// problem.</summary>
            internal int Records
            {
                get { return Rects + Texts + Arrows + Skipped; }
            }
        }

        static void CheckFixedRecord(byte[] record, string what, int type, int length)
        {
            var fields = new[]
            {
                Tuple.Create("type", (int)record[0], type),
                Tuple.Create("revision", (int)record[1], Revision),
                Tuple.Create("length", U16(record, 2), length),
            };
            foreach (var field in fields)
            {
                if (field.Item2 != field.Item3)
                {
                    throw new FormFileException(string.Format(CultureInfo.InvariantCulture,
                        "{0} {1} is {2}, expected {3}", what, field.Item1, field.Item2, field.Item3));
                }
            }
        }

        /// <summary>The directory, after the header and every entry passed the library's checks.</summary>
        static List<Entry> ReadDirectory(FormBytes data)
        {
            byte[] header = data.Read(0, HeaderLength);
            if (header.Length < RecordHeader)
            {
                throw new FormFileException("too short for a header record (" + ByteCount(header.Length) + ")");
            }
            CheckFixedRecord(header, "header", HeaderType, HeaderLength);
            if (header.Length < HeaderLength)
            {
                throw new FormFileException("the file ends inside the header record (" + ByteCount(header.Length) + ")");
            }
            int count = U16(header, 4);
            if (count == 0)
            {
                throw new FormFileException("header entry count is 0: the directory is empty");
            }
            long needed = HeaderLength + (long)count * EntryLength;
            if (data.Read(needed - 1, 1).Length == 0)
            {
                throw new FormFileException(string.Format(CultureInfo.InvariantCulture,
                    "the directory of {0} {1} {2}, the file has {3}", count,
                    count == 1 ? "entry needs" : "entries needs", ByteCount(needed), ByteCount(data.Size())));
            }
            var directory = new List<Entry>();
            for (int index = 0; index < count; ++index)
            {
                byte[] record = data.Read(HeaderLength + (long)index * EntryLength, EntryLength);
                CheckFixedRecord(record, "directory entry " + index.ToString(CultureInfo.InvariantCulture),
                                 EntryType, EntryLength);
                int nameLength = Array.IndexOf(record, (byte)0, NameOffset, NameWidth);
                nameLength = nameLength < 0 ? NameWidth : nameLength - NameOffset;
                var name = new byte[nameLength];
                Buffer.BlockCopy(record, NameOffset, name, 0, nameLength);
                directory.Add(new Entry { Index = index, Name = name, Offset = U32(record, StreamOffset) });
            }
            return directory;
        }

        /// <summary>What is wrong with the stream record at offset, or null; its type and length;
        /// and whether the file is cut short there (Cut) or the record cannot be used
        /// (Error).</summary>
        static string RecordProblem(FormBytes data, long offset, out int type, out int length, out string kind)
        {
            string at = " at offset " + offset.ToString(CultureInfo.InvariantCulture);
            type = length = 0;
            kind = Cut;
            byte[] head = data.Read(offset, RecordHeader);
            if (head.Length == 0)
            {
                return "no record" + at + ": the file ends at " + data.Size().ToString(CultureInfo.InvariantCulture);
            }
            if (head.Length < RecordHeader)
            {
                return "record" + at + " is cut short: " + ByteCount(head.Length) + " left, less than a record header";
            }
            type = head[0];
            length = U16(head, 2);
            if (length == 0)
            {
                kind = Error;
                return "record" + at + " has length 0";
            }
            int left = data.Read(offset, length).Length;
            if (length > left)
            {
                return string.Format(CultureInfo.InvariantCulture,
                    "record{0} is cut short: its length is {1}, the file has {2} left", at, length, ByteCount(left));
            }
            kind = Error;  // the file holds the whole record: what is wrong is the record itself
            if (length < RecordHeader)
            {
                return string.Format(CultureInfo.InvariantCulture,
                    "record{0} has length {1}, shorter than its 4-byte header", at, length);
            }
            Role role;
            string word;
            int smallest;
            RecordType(type, out role, out word, out smallest);
            if (length < smallest)
            {
                return string.Format(CultureInfo.InvariantCulture,
                    "{0} record{1} has length {2}, expected at least {3}", word, at, length, smallest);
            }
            return null;
        }

        /// <summary>Walks the stream at offset as the library walks it.</summary>
        static Walk WalkStream(FormBytes data, long offset)
        {
            var walk = new Walk();
            while (true)
            {
                int type, length;
                string kind;
                string problem = RecordProblem(data, offset, out type, out length, out kind);
                walk.EndOffset = offset;
                if (problem != null)
                {
                    if (walk.Records > 0 && offset == data.Size())
                    {
                        problem = "the stream reaches the end of the file at offset "
                                  + offset.ToString(CultureInfo.InvariantCulture) + " without an end-of-form record";
                    }
                    walk.EndsWith = kind;
                    walk.Problem = problem;
                    return walk;
                }
                Role role;
                string word;
                int smallest;
                RecordType(type, out role, out word, out smallest);
                if (role == Role.Element)
                {
                    if (word == "rect") ++walk.Rects;
                    else if (word == "text") ++walk.Texts;
                    else ++walk.Arrows;
                }
                else if (role == Role.Skipped)
                {
                    ++walk.Skipped;
                }
                else
                {
                    walk.EndsWith = role == Role.EndOfForm ? End : Other;
                    walk.EndType = type;
                    return walk;
                }
                offset += length;
            }
        }

        // The library compares names with A to Z alone folded.
        static byte[] LowerAscii(byte[] name)
        {
            var lower = (byte[])name.Clone();
            for (int i = 0; i < lower.Length; ++i)
            {
                if (lower[i] >= 'A' && lower[i] <= 'Z')
                {
                    lower[i] = (byte)(lower[i] + ('a' - 'A'));
                }
            }
            return lower;
        }

        static bool SameBytes(byte[] a, byte[] b)
        {
            if (a.Length != b.Length)
            {
                return false;
            }
            for (int i = 0; i < a.Length; ++i)
            {
                if (a[i] != b[i])
                {
                    return false;
                }
            }
            return true;
        }

        /// <summary>Throws FormFileException, its message prefixed with shownPath, unless the
        /// library renders the form formName of file whole.</summary>
        internal static void CheckForm(Stream file, string shownPath, byte[] formName)
        {
            var data = new FormBytes(file);
            try
            {
                List<Entry> directory = ReadDirectory(data);
                byte[] wanted = LowerAscii(formName);
                Entry entry = directory.Find(e => SameBytes(LowerAscii(e.Name), wanted));
                if (entry == null)
                {
                    throw new FormFileException(string.Format(CultureInfo.InvariantCulture,
                        "no form named \"{0}\" (the file holds {1})", EscapeBytes(formName),
                        string.Join(", ", directory.ConvertAll(e => EscapeBytes(e.Name)))));
                }
                Walk walk = WalkStream(data, entry.Offset);
                if (walk.Problem != null)
                {
                    throw new FormFileException("form " + EscapeBytes(entry.Name) + ": " + walk.Problem);
                }
            }
            catch (FormFileException error)
            {
                throw new FormFileException(shownPath + ": " + error.Message);
            }
        }
    }
}
