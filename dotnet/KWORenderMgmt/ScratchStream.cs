// A FILE* of the library's own C runtime that the library writes a document's calls into, and
// whose bytes are taken out in pieces: open_memstream in libc, a temporary file the UCRT
// deletes when it is closed on Windows. One call hands the library the stream as it is, so no
// call pays for more than the library's own write.
using System;
using System.IO;
using System.Runtime.InteropServices;

namespace KWORenderMgmt
{
    sealed class ScratchStream : SafeHandle
    {
        const int SeekSet = 0;
        readonly bool inMemory;
        // Where open_memstream keeps its buffer's address and size; they live as long as it.
        IntPtr cells;

        ScratchStream(bool inMemory) : base(IntPtr.Zero, true) { this.inMemory = inMemory; }

        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        internal IntPtr Stream { get { return handle; } }

        internal static ScratchStream Open()
        {
            if (Native.OnWindows)
            {
                CRuntime.CheckLibrary();
                return OpenWindowsScratch();
            }
            var scratch = new ScratchStream(true);
            scratch.cells = Marshal.AllocHGlobal(2 * IntPtr.Size);
            Marshal.WriteIntPtr(scratch.cells, IntPtr.Zero);
            Marshal.WriteIntPtr(scratch.cells, IntPtr.Size, IntPtr.Zero);
            IntPtr stream = Native.Libc.open_memstream(scratch.cells, scratch.cells + IntPtr.Size);
            if (stream == IntPtr.Zero)
            {
                int error = Marshal.GetLastWin32Error();
                Marshal.FreeHGlobal(scratch.cells);
                scratch.cells = IntPtr.Zero;
                scratch.Dispose();
                throw new IOException("kworendermgmt: cannot open a memory stream: " + Posix.Describe(error));
            }
            scratch.SetHandle(stream);
            return scratch;
        }

        // Not tmpfile(): the Windows runtimes create its file in the root of the current drive,
        // where a user usually may not write. "x" fails on a name taken, "T" keeps the file in
        // memory where the cache allows, "D" deletes it when it is closed.
        static ScratchStream OpenWindowsScratch()
        {
            var random = new Random();
            var scratch = new ScratchStream(false);
            for (int tries = 0; tries < 100; ++tries)
            {
                string name = Path.Combine(Path.GetTempPath(),
                                           "kworendermgmt-" + random.Next().ToString("x8") + random.Next().ToString("x8") + ".tmp");
                IntPtr stream = Native.Ucrt._wfopen(name, "w+bxTD");
                if (stream != IntPtr.Zero)
                {
                    scratch.SetHandle(stream);
                    return scratch;
                }
            }
            scratch.Dispose();
            throw new IOException("kworendermgmt: cannot create a scratch file in " + Path.GetTempPath());
        }

        /// <summary>The bytes written since the last Take or Discard, copied into buffer (grown
        /// as needed); the stream starts over. Returns their count.</summary>
        internal int Take(ref byte[] buffer)
        {
            IntPtr stream = handle;
            if (inMemory)
            {
                if (Native.Libc.fflush(stream) != 0 || Native.Libc.ferror(stream) != 0)
                {
                    throw new IOException("kworendermgmt: cannot write the memory stream");
                }
                long size = (long)Native.Libc.ftell(stream);
                if (size < 0 || size > int.MaxValue)
                {
                    throw new IOException("kworendermgmt: cannot tell the memory stream's size");
                }
                Grow(ref buffer, (int)size);
                IntPtr data = Marshal.ReadIntPtr(cells);
                if (size > 0)
                {
                    Marshal.Copy(data, buffer, 0, (int)size);
                }
                // Later calls write over these bytes from the start; only up to ftell is read.
                if (Native.Libc.fseek(stream, IntPtr.Zero, SeekSet) != 0)
                {
                    throw new IOException("kworendermgmt: cannot rewind the memory stream");
                }
                return (int)size;
            }
            if (Native.Ucrt.fflush(stream) != 0 || Native.Ucrt.ferror(stream) != 0)
            {
                throw new IOException("kworendermgmt: cannot write the scratch stream");
            }
            int count = Native.Ucrt.ftell(stream);
            if (count < 0 || Native.Ucrt.fseek(stream, 0, SeekSet) != 0)
            {
                throw new IOException("kworendermgmt: cannot rewind the scratch stream");
            }
            Grow(ref buffer, count);
            if (count > 0 && (int)Native.Ucrt.fread(buffer, (UIntPtr)1, (UIntPtr)count, stream) != count)
            {
                throw new IOException("kworendermgmt: cannot read back the scratch stream");
            }
            if (Native.Ucrt.fseek(stream, 0, SeekSet) != 0)
            {
                throw new IOException("kworendermgmt: cannot rewind the scratch stream");
            }
            return count;
        }

        /// <summary>Drops what the calls since the last Take wrote.</summary>
        internal void Discard()
        {
            bool failed = inMemory
                ? Native.Libc.fflush(handle) != 0 || Native.Libc.fseek(handle, IntPtr.Zero, SeekSet) != 0
                : Native.Ucrt.fflush(handle) != 0 || Native.Ucrt.fseek(handle, 0, SeekSet) != 0;
            if (failed)
            {
                throw new IOException("kworendermgmt: cannot rewind the memory stream");
            }
        }

        static void Grow(ref byte[] buffer, int size)
        {
            if (buffer.Length < size)
            {
                buffer = new byte[Math.Max(size, 2 * buffer.Length)];
            }
        }

        protected override bool ReleaseHandle()
        {
            if (inMemory)
            {
                Native.Libc.fclose(handle);
                if (cells != IntPtr.Zero)
                {
                    Native.Libc.free(Marshal.ReadIntPtr(cells));
                }
            }
            else
            {
                Native.Ucrt.fclose(handle);
            }
            if (cells != IntPtr.Zero)
            {
                Marshal.FreeHGlobal(cells);
                cells = IntPtr.Zero;
            }
            return true;
        }
    }
}
