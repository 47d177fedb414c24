// The library's nine exports as raw P/Invoke declarations, and the stream calls of the C
// runtime the library writes with: libc on Linux and macOS, the UCRT (ucrtbase.dll) on
// Windows, the runtime of the DLL this package ships.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace KWORenderMgmt
{
    /// <summary>
    /// The exports of KWORenderMgmt as declared in KWORenderMgmt.h, for hosts that call the
    /// library themselves. Strings are NUL-terminated Windows-1252 bytes (<see cref="Windows1252.GetBytes(string)"/>
    /// with a 0 added), streams are <c>FILE*</c> of the C runtime in <see cref="Libc"/> or
    /// <see cref="Ucrt"/>; nothing here checks an argument. <see cref="Document"/> is the checked way.
    /// </summary>
    public static class Native
    {
        /// <summary>The library's name as the runtime looks it up: libKWORenderMgmt.so,
        /// libKWORenderMgmt.dylib or KWORenderMgmt.dll.</summary>
        public const string LibraryName = "KWORenderMgmt";

        /// <summary>Sets the element field number to n and returns n.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int KWO_Render_InitFieldNum(int n);

        /// <summary>Does nothing; kept for hosts that call it.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern void KWO_VOXL_File_Close();

        /// <summary>Writes the document header.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int KWO_WriteHeader(int xml_envelope, IntPtr @out, int p, [In] byte[] s,
                                                 [In] byte[] l, [In] byte[] user_guid,
                                                 [In] byte[] password_guid);

        /// <summary>Writes the end lines.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int KWO_WriteEnd(int xml_envelope, IntPtr @out);

        /// <summary>Writes a rectangle as a BOX, a LINE or nothing.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int KWO_Render_Rect(IntPtr @out, int x1, int y1, int x2, int y2,
                                                 int unused1, int unused2, int m, int unused3,
                                                 int fill_mode, uint colour);

        /// <summary>Writes an ARROW mark.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int KWO_Render_Triangle(IntPtr @out, int x, int y1, int x2, int y2,
                                                     int direction, int unused1, int unused2,
                                                     int unused3, int unused4);

        /// <summary>Writes text as one TEXT element of size 8.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int KWO_Render_ValueString(int xml_envelope, IntPtr @out, int x, int y,
                                                        int kind, uint variant, int unused1,
                                                        [In] byte[] text);

        /// <summary>Lays out a rich text string as TEXT elements.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int KWO_Render_RTF_String(int xml_envelope, IntPtr @out, int length,
                                                       int x, int y, int unused1, int unused2,
                                                       int font, int size, int size_switch,
                                                       int unused3, [In] byte[] text);

        /// <summary>Writes the PAGE block, then one form of a form file.</summary>
        [DllImport(LibraryName, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
        public static extern int KWO_VOXL_Render(int xml_envelope, IntPtr @out, int page,
                                                 [In] byte[] path, [In] byte[] form_name);

        /// <summary>Whether the process runs on Windows, whose C runtime is <see cref="Ucrt"/>.</summary>
        public static bool OnWindows
        {
            get { return Environment.OSVersion.Platform == PlatformID.Win32NT; }
        }

        /// <summary>Opens a stream with the library's C runtime: <c>_wfopen</c> of the UCRT on
        /// Windows, <c>fopen</c> of libc (the path in UTF-8) elsewhere. Returns IntPtr.Zero when
        /// it cannot be opened. Open it in binary mode ("wb").</summary>
        public static IntPtr OpenStream(string path, string mode)
        {
            if (OnWindows)
            {
                return Ucrt._wfopen(path, mode);
            }
            return Libc.fopen(NulTerminated(Encoding.UTF8.GetBytes(path)),
                              NulTerminated(Encoding.ASCII.GetBytes(mode)));
        }

        /// <summary>Flushes and closes a stream of <see cref="OpenStream"/>; 0 when all went well.</summary>
        public static int CloseStream(IntPtr stream)
        {
            return OnWindows ? Ucrt.fclose(stream) : Libc.fclose(stream);
        }

        /// <summary><c>fflush</c> of the library's C runtime.</summary>
        public static int FlushStream(IntPtr stream)
        {
            return OnWindows ? Ucrt.fflush(stream) : Libc.fflush(stream);
        }

        /// <summary><c>ferror</c> of the library's C runtime.</summary>
        public static int StreamError(IntPtr stream)
        {
            return OnWindows ? Ucrt.ferror(stream) : Libc.ferror(stream);
        }

        internal static byte[] NulTerminated(byte[] data)
        {
            var terminated = new byte[data.Length + 1];
            Buffer.BlockCopy(data, 0, terminated, 0, data.Length);
            return terminated;
        }

        /// <summary>The stream calls of libc, the C runtime of the library on Linux and macOS.
        /// <c>long</c> is pointer-sized there, so it travels as IntPtr.</summary>
        public static class Libc
        {
            const string Name = "libc";

            /// <summary>fopen(path, mode), both NUL-terminated bytes.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true, SetLastError = true)]
            public static extern IntPtr fopen([In] byte[] path, [In] byte[] mode);

            /// <summary>fclose.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true, SetLastError = true)]
            public static extern int fclose(IntPtr stream);

            /// <summary>fflush.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true, SetLastError = true)]
            public static extern int fflush(IntPtr stream);

            /// <summary>ferror.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int ferror(IntPtr stream);

            /// <summary>fseek(stream, offset, whence).</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true, SetLastError = true)]
            public static extern int fseek(IntPtr stream, IntPtr offset, int whence);

            /// <summary>ftell.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true, SetLastError = true)]
            public static extern IntPtr ftell(IntPtr stream);

            /// <summary>open_memstream(&amp;buffer, &amp;size): a stream into memory of libc's own.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true, SetLastError = true)]
            public static extern IntPtr open_memstream(IntPtr buffer, IntPtr size);

            /// <summary>free, for open_memstream's buffer.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern void free(IntPtr pointer);
        }

        /// <summary>The stream calls of the UCRT, ucrtbase.dll: the C runtime of the Windows DLLs
        /// this package ships. A FILE* of another runtime (msvcrt.dll, a static one) is read with
        /// another layout and crashes or hangs the DLL's runtime. <c>long</c> is 32-bit there.</summary>
        public static class Ucrt
        {
            const string Name = "ucrtbase.dll";

            /// <summary>_wfopen(path, mode), both UTF-16.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true,
                       CharSet = CharSet.Unicode, SetLastError = true)]
            public static extern IntPtr _wfopen(string path, string mode);

            /// <summary>fclose.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int fclose(IntPtr stream);

            /// <summary>fflush.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int fflush(IntPtr stream);

            /// <summary>ferror.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int ferror(IntPtr stream);

            /// <summary>fseek(stream, offset, whence).</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int fseek(IntPtr stream, int offset, int whence);

            /// <summary>ftell.</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern int ftell(IntPtr stream);

            /// <summary>fread(buffer, size, count, stream).</summary>
            [DllImport(Name, CallingConvention = CallingConvention.Cdecl, ExactSpelling = true)]
            public static extern UIntPtr fread([Out] byte[] buffer, UIntPtr size, UIntPtr count,
                                               IntPtr stream);
        }
    }
}
