// A description document written through the library: the header when it opens, pages and
// elements in between, the end when it ends.
using System;
using System.Globalization;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;
using System.Text.RegularExpressions;

namespace KWORenderMgmt
{
    /// <summary>The library's element field number, one per process.</summary>
    public static class FieldNumber
    {
        /// <summary>Sets the field number; the next element is number + 1. Returns number.</summary>
        public static int Set(int number)
        {
            lock (Document.Lock)
            {
                return Native.KWO_Render_InitFieldNum(number);
            }
        }
    }

    /// <summary>
    /// One description document, written to a path, through a temporary file beside it that
    /// replaces it at <see cref="End"/>, or to a <see cref="Stream"/>. The calls' bytes reach
    /// the target in pieces of a few KiB, and whole at <see cref="Page"/>, <see cref="Flush"/>
    /// and the end: a Stream holds every call's bytes once one of them returns, a path only
    /// once End does.
    /// <para>End writes the end; Dispose without End writes none and leaves a path as it was
    /// (a Stream keeps every call's bytes). Only one document may be open in a process at a
    /// time, since the field number is the library's, process-wide. Bad input throws before
    /// anything is written or a field number is taken, naming the parameter.</para>
    /// </summary>
    public sealed class Document : IDisposable
    {
        // Every call into the library holds this lock: the field number is one per process and
        // the library has no lock of its own.
        internal static readonly object Lock = new object();
        // The open document, if any: held weakly, so a document nobody holds any more does not
        // keep the next one from opening.
        static WeakReference openDocument;
        static readonly Regex FieldNumberLine = new Regex(@"\n\.N (-?[0-9]+)\n");
        // About how many bytes each call adds to what a document holds back (beyond a text's
        // own), so that pieces stay near the target's piece size.
        const int ValueSize = 64, RectSize = 56, ArrowSize = 40, RichTextSize = 48;

        readonly int mode;
        readonly int pages;
        readonly TextForm textForm;
        readonly string targetName;
        ITarget target;
        ScratchStream scratch;
        // The stream element calls write into: set by the first page, cleared at the end.
        IntPtr elementStream;
        int pagesWritten;
        int held;  // about how many bytes the stream holds that the target has not had
        int pieceSize;
        byte[] piece = new byte[8192];
        byte[] text = new byte[256];

        static Document()
        {
            Descriptors.NoteOpenDescriptors();
        }

        /// <summary>A document written to path, which gets it whole at <see cref="End"/>.</summary>
        /// <param name="path">The file to write; as kworender render -o takes OUT on Linux.</param>
        /// <param name="pages">The number of pages the document will have.</param>
        /// <param name="title">The form's title, ".S" of FORMINFORMATION.</param>
        /// <param name="language">The form's language, ".L" of FORMINFORMATION.</param>
        /// <param name="envelope">Null for a plain document, or the two GUIDs of envelope mode.</param>
        public Document(string path, int pages = 1, string title = "", string language = "",
                        (string userGuid, string passwordGuid)? envelope = null)
            : this(pages, title, language, envelope, path != null ? path : "the target")
        {
            if (path == null)
            {
                throw new ArgumentNullException(nameof(path), "path must be a string, not null");
            }
            if (path.Length == 0 || path.IndexOf('\0') >= 0)
            {
                throw new ArgumentException(path.Length == 0 ? "path: an empty path names no file"
                                                             : "path: the NUL at position "
                                                               + path.IndexOf('\0').ToString(CultureInfo.InvariantCulture)
                                                               + " is not allowed", nameof(path));
            }
            Start(() => Descriptors.Known ? (ITarget)new PosixPathTarget(path) : new PortablePathTarget(path));
        }

        /// <summary>A document written to a Stream, which the caller keeps open and closes.</summary>
        /// <param name="stream">A writable stream: a MemoryStream, a FileStream, standard output.</param>
        /// <param name="pages">The number of pages the document will have.</param>
        /// <param name="title">The form's title, ".S" of FORMINFORMATION.</param>
        /// <param name="language">The form's language, ".L" of FORMINFORMATION.</param>
        /// <param name="envelope">Null for a plain document, or the two GUIDs of envelope mode.</param>
        public Document(Stream stream, int pages = 1, string title = "", string language = "",
                        (string userGuid, string passwordGuid)? envelope = null)
            : this(pages, title, language, envelope, StreamName(stream))
        {
            if (stream == null)
            {
                throw new ArgumentNullException(nameof(stream), "stream must be a Stream, not null");
            }
            Start(() => new StreamTarget(stream));
        }

        byte[] titleBytes, languageBytes, userGuidBytes, passwordGuidBytes;

        Document(int pages, string title, string language, (string userGuid, string passwordGuid)? envelope,
                 string targetName)
        {
            Checks.InRange(pages, "pages", 0, int.MaxValue);
            this.pages = pages;
            this.targetName = targetName;
            TextForm callerForm;
            if (envelope.HasValue)
            {
                mode = (int)Mode.Envelope;
                callerForm = TextForm.CallerEnvelope;
                textForm = TextForm.TextEnvelope;
            }
            else
            {
                mode = (int)Mode.Plain;
                callerForm = TextForm.CallerPlain;
                textForm = TextForm.TextPlain;
            }
            titleBytes = CallerString(title, "title", "title", callerForm, false);
            languageBytes = CallerString(language, "language", "language", callerForm, false);
            userGuidBytes = passwordGuidBytes = new byte[] { 0 };
            if (envelope.HasValue)
            {
                userGuidBytes = CallerString(envelope.Value.userGuid, "envelope userGuid", "envelope", callerForm, true);
                passwordGuidBytes = CallerString(envelope.Value.passwordGuid, "envelope passwordGuid", "envelope",
                                                 callerForm, true);
            }
        }

        static string StreamName(Stream stream)
        {
            var file = stream as FileStream;
            return file != null ? file.Name : "the target stream";
        }

        static byte[] CallerString(string given, string name, string parameter, TextForm form, bool secret)
        {
            byte[] data = Checks.Text(given, name, parameter, secret);
            form.Check(data, 0, given.Length, given, name, parameter, secret);
            return data;
        }

        void Start(Func<ITarget> openTarget)
        {
            lock (Lock)
            {
                ClaimTheFieldNumber(this);
                if (!Native.OnWindows)
                {
                    Posix.ReportFileSizeLimitAsError();
                }
                try
                {
                    target = openTarget();
                    pieceSize = target.PieceSize;
                    scratch = ScratchStream.Open();
                    if (Native.KWO_WriteHeader(mode, scratch.Stream, pages, titleBytes, languageBytes, userGuidBytes,
                                               passwordGuidBytes) < 0)
                    {
                        throw new IOException("kworendermgmt: cannot write the header");
                    }
                    // The header is held until the first page: should the target be that
                    // page's form file, it gets nothing at all.
                }
                catch
                {
                    Close(false, false);
                    throw;
                }
                finally
                {
                    titleBytes = languageBytes = userGuidBytes = passwordGuidBytes = null;
                }
            }
        }

        // Whether the open document has ended, apart from the document itself: the check takes
        // no reference to it, which a conservative collector could find again on the stack.
        sealed class Claim
        {
            internal bool Ended;
        }

        static Claim openClaim;
        readonly Claim claim = new Claim();

        static bool AnotherIsOpen()
        {
            return openClaim != null && !openClaim.Ended && openDocument != null && openDocument.IsAlive;
        }

        static void ClaimTheFieldNumber(Document document)
        {
            if (AnotherIsOpen())
            {
                // The open one may be garbage nobody disposed: collecting it lets this one open.
                GC.Collect();
                GC.WaitForPendingFinalizers();
                if (AnotherIsOpen())
                {
                    throw new InvalidOperationException(
                        "kworendermgmt: another Document is open; end it first (the field number is one per "
                        + "process, so their numbers would interleave)");
                }
            }
            openDocument = new WeakReference(document);
            openClaim = document.claim;
        }

        // Calls ---------------------------------------------------------------------------------

        /// <summary>Whether the document has ended, by End or Dispose or a failed target.</summary>
        public bool Ended { get { return scratch == null; } }

        void CheckOpen()
        {
            if (scratch == null)
            {
                throw new ObjectDisposedException(nameof(Document), "kworendermgmt: the document has ended");
            }
        }

        /// <summary>Throws for an element call out of order: after the end, before the first page.</summary>
        void RefuseElement()
        {
            CheckOpen();
            throw new InvalidOperationException(
                "kworendermgmt: an element comes before the first Page(); every element belongs to the page of "
                + "the Page() call before it");
        }

        /// <summary>Gives the target what the stream holds; a failing target ends the document.</summary>
        void HandOn()
        {
            try
            {
                int count = scratch.Take(ref piece);
                target.Write(piece, count);
            }
            catch
            {
                Close(false, false);
                throw;
            }
            held = 0;
        }

        void Held(int size)
        {
            held += size;
            if (held >= pieceSize)
            {
                HandOn();
            }
        }

        /// <summary>
        /// Writes a page: the PAGE block, then the form formName of the form file as its
        /// elements, numbered on from the field number. Pages are numbered 1, 2, ... unless
        /// number is given. Throws FileNotFoundException when there is no such file (nor
        /// FORM_NAME.vxo beside it, the file the library then reads), and FormFileException
        /// when the file holds no form of that name (compared without regard to ASCII case) or
        /// the library cannot render that form whole; nothing of the page is written then, and
        /// the field number is as it was.
        /// </summary>
        public void Page(string formFile, string formName, int? number = null)
        {
            if (formFile == null)
            {
                throw new ArgumentNullException(nameof(formFile), "formFile must be a string, not null");
            }
            int nul = formFile.IndexOf('\0');
            if (nul >= 0)
            {
                throw new ArgumentException(string.Format(CultureInfo.InvariantCulture,
                    "formFile: the NUL at position {0} is not allowed", nul), nameof(formFile));
            }
            byte[] pathBytes = FormFiles.PathBytes(formFile);
            byte[] nameBytes = Checks.Text(formName, "formName", nameof(formName));
            lock (Lock)
            {
                CheckOpen();
                if (pagesWritten >= pages)
                {
                    throw new InvalidOperationException(string.Format(CultureInfo.InvariantCulture,
                        "pages: the document was opened with pages={0}, and they are all written", pages));
                }
                FileIdentity form = FormFiles.Check(formFile, pathBytes, nameBytes);
                if (target.Holds(form))
                {
                    throw new ArgumentException(targetName + ": is the input " + formFile
                                                + " itself; not writing over it", nameof(formFile));
                }
                HandOn();
                int before = CurrentFieldNumber();
                int pageNumber = number.HasValue ? number.Value : pagesWritten + 1;
                if (Native.KWO_VOXL_Render(mode, scratch.Stream, pageNumber, pathBytes, nameBytes) != 0)
                {
                    // The file changed since it was checked.
                    scratch.Discard();
                    Native.KWO_Render_InitFieldNum(before);
                    throw new FormFileException(formFile + ": the library cannot render form \""
                                                + FormFile.EscapeBytes(Trim(nameBytes)) + "\" from it");
                }
                HandOn();
                ++pagesWritten;
                elementStream = scratch.Stream;
            }
        }

        static byte[] Trim(byte[] terminated)
        {
            var bytes = new byte[terminated.Length - 1];
            Buffer.BlockCopy(terminated, 0, bytes, 0, bytes.Length);
            return bytes;
        }

        /// <summary>The field number: the library keeps it to itself, so an arrow written into
        /// the empty stream shows it on its ".N" line, and setting it back undoes the step.</summary>
        int CurrentFieldNumber()
        {
            Native.KWO_Render_Triangle(scratch.Stream, 0, 0, 0, 0, (int)ArrowDirection.Right, 0, 0, 0, 0);
            byte[] buffer = new byte[64];
            int count = scratch.Take(ref buffer);
            Match match = FieldNumberLine.Match(Encoding.ASCII.GetString(buffer, 0, count));
            if (!match.Success)
            {
                throw new IOException("kworendermgmt: cannot read the field number back");
            }
            int shown = int.Parse(match.Groups[1].Value, CultureInfo.InvariantCulture);
            int before = shown == int.MinValue ? int.MaxValue : shown - 1;
            Native.KWO_Render_InitFieldNum(before);
            return before;
        }

        /// <summary>Writes text as one TEXT element of size 8 at (x, y).</summary>
        /// <param name="x">Left end of the baseline, layout units (-32768 to 32767).</param>
        /// <param name="y">The baseline, layout units (-32768 to 32767).</param>
        /// <param name="text">The value; empty or all spaces writes nothing.</param>
        /// <param name="kind">Plain, Bold or Shifted.</param>
        /// <param name="variant">How far a Shifted value moves across.</param>
        public void Value(int x, int y, string text, ValueKind kind = ValueKind.Plain, Shift variant = Shift.Right120)
        {
            Checks.Int16(x, nameof(x));
            Checks.Int16(y, nameof(y));
            if (kind != ValueKind.Plain && kind != ValueKind.Bold && kind != ValueKind.Shifted)
            {
                Checks.Defined(kind, nameof(kind));
            }
            if (text == null)
            {
                throw new ArgumentNullException(nameof(text), "text must be a string, not null");
            }
            lock (Lock)
            {
                byte[] data = Encode(text);
                if (elementStream == IntPtr.Zero)
                {
                    RefuseElement();
                }
                Native.KWO_Render_ValueString(mode, elementStream, x, y, (int)kind, (uint)variant, 0, data);
                Held(ValueSize + text.Length);
            }
        }

        /// <summary>text as its bytes in the document's buffer, NUL-terminated, refused when it
        /// holds what the library cannot take or what reads back otherwise.</summary>
        byte[] Encode(string given)
        {
            if (text.Length <= given.Length)
            {
                text = new byte[Math.Max(2 * text.Length, given.Length + 1)];
            }
            // One pass: ASCII that reads back as written is the common case.
            bool stops = false;
            for (int i = 0; i < given.Length; ++i)
            {
                char c = given[i];
                if (c >= 0x80 || !textForm.StopsAt(c))
                {
                    text[i] = (byte)c;
                    stops |= c >= 0x80;
                    continue;
                }
                stops = true;
                break;
            }
            if (stops)
            {
                int bad = Windows1252.Encode(given, text, 0);
                if (bad >= 0)
                {
                    throw new ArgumentException(Checks.NoFormMessage("text", given, bad, false), "text");
                }
                if (textForm.Stops(text, 0, given.Length))
                {
                    textForm.Check(text, 0, given.Length, given, "text", "text");
                }
            }
            text[given.Length] = 0;
            return text;
        }

        /// <summary>Writes the rectangle from (x1, y1) to (x2, y2) as a BOX, a LINE or nothing
        /// (see KWO_Render_Rect).</summary>
        /// <param name="x1">Left, layout units.</param>
        /// <param name="y1">Top, layout units.</param>
        /// <param name="x2">Right, layout units.</param>
        /// <param name="y2">Bottom, layout units.</param>
        /// <param name="lineWidth">The line width, layout units.</param>
        /// <param name="fill">None or Solid.</param>
        /// <param name="colour">0xRRGGBB.</param>
        public void Rect(int x1, int y1, int x2, int y2, int lineWidth, Fill fill = Fill.None,
                         Colour colour = Colour.Black)
        {
            Checks.Int16(x1, nameof(x1));
            Checks.Int16(y1, nameof(y1));
            Checks.Int16(x2, nameof(x2));
            Checks.Int16(y2, nameof(y2));
            Checks.Int16(lineWidth, nameof(lineWidth));
            Checks.Int16((int)fill, nameof(fill));
            if ((uint)colour > 0xFFFFFF)
            {
                throw Checks.OutOfRange(nameof(colour), 0, 0xFFFFFF, (uint)colour);
            }
            lock (Lock)
            {
                if (elementStream == IntPtr.Zero)
                {
                    RefuseElement();
                }
                Native.KWO_Render_Rect(elementStream, x1, y1, x2, y2, 0, 0, lineWidth, 0, (int)fill, (uint)colour);
                Held(RectSize);
            }
        }

        /// <summary>Writes an ARROW at x marking the span from y1 to y2.</summary>
        /// <param name="x">Left edge, layout units.</param>
        /// <param name="y1">Top of the span, layout units.</param>
        /// <param name="y2">Bottom of the span, layout units.</param>
        /// <param name="direction">Right, Left, Down or Up.</param>
        public void Arrow(int x, int y1, int y2, ArrowDirection direction)
        {
            Checks.Int16(x, nameof(x));
            Checks.Int16(y1, nameof(y1));
            Checks.Int16(y2, nameof(y2));
            if ((uint)direction > (uint)ArrowDirection.Up)
            {
                Checks.Defined(direction, nameof(direction));
            }
            lock (Lock)
            {
                if (elementStream == IntPtr.Zero)
                {
                    RefuseElement();
                }
                Native.KWO_Render_Triangle(elementStream, x, y1, 0, y2, (int)direction, 0, 0, 0, 0);
                Held(ArrowSize);
            }
        }

        /// <summary>Lays out rich text at (x, y) as TEXT elements that share one field number.</summary>
        /// <param name="x">Left end of the first line's baseline, layout units.</param>
        /// <param name="y">The first line's baseline, layout units.</param>
        /// <param name="text">The string, built with <see cref="KWORenderMgmt.RichText"/>.</param>
        /// <param name="font">The first block's font until an 'f' code.</param>
        /// <param name="size">The first block's size code until a 'p' code.</param>
        /// <param name="sizeSwitch">On writes size 7 as 6.</param>
        public void RichText(int x, int y, RichText text, int font = 1, Size size = Size.Normal,
                             SizeSwitch sizeSwitch = SizeSwitch.Off)
        {
            CheckRichTextNumbers(x, y, font, size, sizeSwitch);
            if (text == null)
            {
                throw new ArgumentNullException(nameof(text), "text must be a RichText, not null");
            }
            // Under the lock: the builder keeps the modes its texts passed.
            lock (Lock)
            {
                byte[] data = text.Bytes();
                text.CheckTexts(textForm);
                WriteRichText(x, y, data, font, size, sizeSwitch);
            }
        }

        /// <summary>Lays out a rich text string given as its bytes (whole blocks, as
        /// <see cref="KWORenderMgmt.RichText.ToArray"/> gives them) at (x, y).</summary>
        /// <param name="x">Left end of the first line's baseline, layout units.</param>
        /// <param name="y">The first line's baseline, layout units.</param>
        /// <param name="text">The string's bytes.</param>
        /// <param name="font">The first block's font until an 'f' code.</param>
        /// <param name="size">The first block's size code until a 'p' code.</param>
        /// <param name="sizeSwitch">On writes size 7 as 6.</param>
        public void RichText(int x, int y, byte[] text, int font = 1, Size size = Size.Normal,
                             SizeSwitch sizeSwitch = SizeSwitch.Off)
        {
            CheckRichTextNumbers(x, y, font, size, sizeSwitch);
            if (text == null)
            {
                throw new ArgumentNullException(nameof(text), "text must be bytes, not null");
            }
            var blocks = KWORenderMgmt.RichText.TextSpans(text, "text");
            for (int block = 0; block < blocks.Count; ++block)
            {
                int start = blocks[block].Key, length = blocks[block].Value - blocks[block].Key;
                textForm.Check(text, start, length, null,
                               "text (block " + (block + 1).ToString(CultureInfo.InvariantCulture) + ")", "text");
            }
            WriteRichText(x, y, text, font, size, sizeSwitch);
        }

        static void CheckRichTextNumbers(int x, int y, int font, Size size, SizeSwitch sizeSwitch)
        {
            Checks.Int16(x, nameof(x));
            Checks.Int16(y, nameof(y));
            Checks.Int16(font, nameof(font));
            Checks.Int16((int)size, nameof(size));
            Checks.Int16((int)sizeSwitch, nameof(sizeSwitch));
        }

        void WriteRichText(int x, int y, byte[] data, int font, Size size, SizeSwitch sizeSwitch)
        {
            lock (Lock)
            {
                if (elementStream == IntPtr.Zero)
                {
                    RefuseElement();
                }
                Native.KWO_Render_RTF_String(mode, elementStream, data.Length, x, y, 0, 0, font, (int)size,
                                             (int)sizeSwitch, 0, data);
                Held(RichTextSize + 2 * data.Length);
            }
        }

        // Ending ------------------------------------------------------------------------------

        /// <summary>Hands every call's bytes on to the target now, and flushes a Stream (for a
        /// path they go to its temporary file; the path changes only at End).</summary>
        public void Flush()
        {
            lock (Lock)
            {
                CheckOpen();
                HandOn();
                try
                {
                    target.Flush();
                }
                catch
                {
                    Close(false, false);
                    throw;
                }
            }
        }

        /// <summary>Writes the end of the document and, for a path, puts the file in place.
        /// Throws InvalidOperationException, and ends the document as Dispose does, when fewer
        /// pages were written than the document was opened with.</summary>
        public void End()
        {
            lock (Lock)
            {
                CheckOpen();
                if (pagesWritten < pages)
                {
                    Close(false, true);
                    throw new InvalidOperationException(string.Format(CultureInfo.InvariantCulture,
                        "pages: the document was opened with pages={0} and {1} {2} written; it is closed without its end",
                        pages, pagesWritten, pagesWritten == 1 ? "was" : "were"));
                }
                try
                {
                    if (Native.KWO_WriteEnd(mode, scratch.Stream) < 0)
                    {
                        throw new IOException("kworendermgmt: cannot write the end of the document");
                    }
                    HandOn();
                }
                catch
                {
                    Close(false, false);
                    throw;
                }
                Close(true, false);
            }
        }

        /// <summary>Ends the document without its end, unless End did: a path target is left as
        /// it was, a Stream keeps what the calls wrote. Does nothing on an ended document.</summary>
        public void Dispose()
        {
            lock (Lock)
            {
                if (scratch != null)
                {
                    Close(false, true);
                }
            }
        }

        void Close(bool commit, bool handOn)
        {
            ScratchStream stream = scratch;
            ITarget ending = target;
            claim.Ended = true;
            scratch = null;
            target = null;
            elementStream = IntPtr.Zero;
            try
            {
                if (ending != null && commit)
                {
                    ending.Commit();
                }
                else if (ending != null)
                {
                    try
                    {
                        if (handOn && stream != null && ending.KeepsUnfinished)
                        {
                            int count = stream.Take(ref piece);
                            ending.Write(piece, count);
                        }
                    }
                    finally
                    {
                        ending.Abandon();
                    }
                }
            }
            finally
            {
                if (stream != null)
                {
                    stream.Dispose();
                }
            }
        }
    }

    /// <summary>The form file a page reads, found and checked as the library finds and reads it.</summary>
    static class FormFiles
    {
        /// <summary>A form file path as the bytes the library's runtime opens: UTF-8 on Linux
        /// and macOS, the ANSI code page on Windows (the DLL calls the runtime's narrow
        /// functions).</summary>
        internal static byte[] PathBytes(string path)
        {
            if (!Native.OnWindows)
            {
                return Posix.Bytes(path);
            }
            IntPtr ansi = Marshal.StringToHGlobalAnsi(path);
            try
            {
                string back = Marshal.PtrToStringAnsi(ansi);
                if (back != path)
                {
                    int position = 0;
                    while (position < path.Length && position < back.Length && path[position] == back[position])
                    {
                        ++position;
                    }
                    throw new ArgumentException(string.Format(CultureInfo.InvariantCulture,
                        "formFile: the character {0} at position {1} has no form in the ANSI code page",
                        Checks.Describe(path, Math.Min(position, path.Length - 1)), position), "formFile");
                }
                int length = 0;
                while (Marshal.ReadByte(ansi, length) != 0)
                {
                    ++length;
                }
                var bytes = new byte[length + 1];
                Marshal.Copy(ansi, bytes, 0, length);
                return bytes;
            }
            finally
            {
                Marshal.FreeHGlobal(ansi);
            }
        }

        /// <summary>Where path's folder part ends: after its last separator, or a drive's colon.</summary>
        static int FolderEnd(string path)
        {
            int cut = path.LastIndexOf('/') + 1;
            if (Native.OnWindows)
            {
                cut = Math.Max(cut, path.LastIndexOf('\\') + 1);
                if (cut == 0 && path.Length >= 2 && path[1] == ':')
                {
                    cut = 2;
                }
            }
            return cut;
        }

        /// <summary>Throws what Page throws for a form the library would not render whole from
        /// path; returns which file it reads.</summary>
        internal static FileIdentity Check(string path, byte[] pathBytes, byte[] formName)
        {
            byte[] name = new byte[formName.Length - 1];
            Buffer.BlockCopy(formName, 0, name, 0, name.Length);
            return Descriptors.Known ? CheckOnLinux(path, pathBytes, name) : CheckPortably(path, name);
        }

        static FileIdentity CheckOnLinux(string path, byte[] pathBytes, byte[] name)
        {
            FileStatus info;
            byte[] chosen = pathBytes;
            string shown = path;
            if (Posix.Status(Posix.AT_FDCWD, pathBytes, true, out info) != 0)
            {
                // The name's bytes join the folder's as the library joins them.
                byte[] folder = Encoding.UTF8.GetBytes(path.Substring(0, FolderEnd(path)));
                var joined = new byte[folder.Length + name.Length + 4];
                Buffer.BlockCopy(folder, 0, joined, 0, folder.Length);
                Buffer.BlockCopy(name, 0, joined, folder.Length, name.Length);
                Encoding.ASCII.GetBytes(".vxo", 0, 4, joined, folder.Length + name.Length);
                chosen = Native.NulTerminated(joined);
                shown = Encoding.UTF8.GetString(joined);
                int error = Posix.Status(Posix.AT_FDCWD, chosen, true, out info);
                if (error == Posix.ENOENT || error == 20 /* ENOTDIR */)
                {
                    throw new FileNotFoundException("no form file " + path + " (nor " + shown + ")", path);
                }
                if (error != 0)
                {
                    throw Unreadable(error, shown);
                }
            }
            if (!info.IsRegular)
            {
                throw new FormFileException(shown + ": not a regular file");
            }
            int descriptor = Posix.Open(Posix.AT_FDCWD, chosen, Posix.O_RDONLY);
            if (descriptor < 0)
            {
                throw Unreadable(Posix.LastError, shown);
            }
            using (var file = new DescriptorReader(descriptor, info.Size))
            {
                FormFile.CheckForm(file, shown, name);
            }
            return new FileIdentity { Status = info };
        }

        static Exception Unreadable(int error, string shown)
        {
            return error == Posix.EACCES ? new UnauthorizedAccessException(shown + ": cannot read the form file")
                                         : Posix.Error(error, shown);
        }

        static FileIdentity CheckPortably(string path, byte[] name)
        {
            string chosen = path;
            if (!File.Exists(path) && !Directory.Exists(path))
            {
                chosen = path.Substring(0, FolderEnd(path)) + Windows1252.GetString(name, 0, name.Length) + ".vxo";
                if (!File.Exists(chosen) && !Directory.Exists(chosen))
                {
                    throw new FileNotFoundException("no form file " + path + " (nor " + chosen + ")", path);
                }
            }
            if (Directory.Exists(chosen))
            {
                throw new FormFileException(chosen + ": not a regular file");
            }
            using (var file = new FileStream(chosen, FileMode.Open, FileAccess.Read, FileShare.ReadWrite))
            {
                FormFile.CheckForm(file, chosen, name);
            }
            return new FileIdentity { FullPath = Path.GetFullPath(chosen) };
        }
    }
}
