// The POSIX calls of libc that path targets and form file checks make on Linux, with paths as
// bytes, and the errors they report, in the system's own words.
using System;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace KWORenderMgmt
{
    /// <summary>What statx says of a file: its kind, identity, owner and mode.</summary>
    struct FileStatus
    {
        internal uint Mode;
        internal uint Uid, Gid;
        internal ulong Ino;
        internal long Size;
        internal uint DevMajor, DevMinor;

        internal bool IsRegular { get { return (Mode & 0xF000) == 0x8000; } }
        internal bool IsDirectory { get { return (Mode & 0xF000) == 0x4000; } }
        internal bool IsLink { get { return (Mode & 0xF000) == 0xA000; } }

        internal bool SameFile(FileStatus other)
        {
            return Ino == other.Ino && DevMajor == other.DevMajor && DevMinor == other.DevMinor;
        }
    }

    static class Posix
    {
        const string Libc = "libc";

        // Flags and numbers as every Linux architecture but alpha, hppa, mips and sparc has them.
        internal const int O_RDONLY = 0, O_WRONLY = 1, O_ACCMODE = 3;
        internal const int O_CREAT = 0x40, O_EXCL = 0x80, O_NOCTTY = 0x100;
        internal const int O_CLOEXEC = 0x80000, O_PATH = 0x200000;
        internal const int AT_FDCWD = -100, AT_SYMLINK_NOFOLLOW = 0x100, AT_EMPTY_PATH = 0x1000;
        internal const int F_GETFD = 1, F_GETFL = 3, F_DUPFD_CLOEXEC = 1030;
        internal const int ENOENT = 2, EINTR = 4, EBADF = 9, EACCES = 13, EEXIST = 17, EISDIR = 21;
        internal const int SIGXFSZ = 25;
        const uint STATX_BASIC_STATS = 0x7FF;

        [DllImport(Libc, SetLastError = true)]
        static extern int openat(int folder, [In] byte[] path, int flags, uint mode);

        [DllImport(Libc, SetLastError = true)]
        internal static extern int close(int descriptor);

        [DllImport(Libc, SetLastError = true)]
        static extern IntPtr write(int descriptor, [In] byte[] data, IntPtr count);

        [DllImport(Libc, SetLastError = true)]
        static extern IntPtr pread(int descriptor, [Out] byte[] data, IntPtr count, long offset);

        [DllImport(Libc, SetLastError = true)]
        static extern int statx(int folder, [In] byte[] path, int flags, uint mask, [Out] byte[] status);

        [DllImport(Libc, SetLastError = true)]
        static extern IntPtr readlinkat(int folder, [In] byte[] path, [Out] byte[] text, IntPtr size);

        [DllImport(Libc, SetLastError = true)]
        static extern int renameat(int fromFolder, [In] byte[] from, int toFolder, [In] byte[] to);

        [DllImport(Libc, SetLastError = true)]
        static extern int unlinkat(int folder, [In] byte[] path, int flags);

        [DllImport(Libc, SetLastError = true)]
        internal static extern int fchmod(int descriptor, uint mode);

        [DllImport(Libc, SetLastError = true)]
        internal static extern int fchown(int descriptor, uint uid, uint gid);

        [DllImport(Libc, SetLastError = true)]
        internal static extern int fsync(int descriptor);

        [DllImport(Libc, SetLastError = true)]
        internal static extern int fcntl(int descriptor, int command);

        [DllImport(Libc, SetLastError = true, EntryPoint = "fcntl")]
        internal static extern int fcntl_int(int descriptor, int command, int argument);

        [DllImport(Libc)]
        static extern IntPtr strerror(int number);

        [DllImport(Libc)]
        static extern IntPtr signal(int number, IntPtr handler);

        internal static byte[] Bytes(string path)
        {
            return Native.NulTerminated(Encoding.UTF8.GetBytes(path));
        }

        internal static byte[] Terminated(byte[] path)
        {
            return path.Length > 0 && path[path.Length - 1] == 0 ? path : Native.NulTerminated(path);
        }

        internal static int LastError { get { return Marshal.GetLastWin32Error(); } }

        /// <summary>The system's words for an errno value ("No such file or directory").</summary>
        internal static string Describe(int number)
        {
            return Marshal.PtrToStringAnsi(strerror(number)) ?? ("error " + number);
        }

        /// <summary>An exception for errno about what the caller calls name: the .NET type for
        /// it, the message "NAME: words".</summary>
        internal static Exception Error(int number, string name)
        {
            string message = name + ": " + Describe(number);
            switch (number)
            {
            case ENOENT: return new FileNotFoundException(message, name);
            case EACCES: return new UnauthorizedAccessException(message);
            default: return new IOException(message, number);
            }
        }

        internal static int Open(int folder, byte[] path, int flags, uint mode = 0)
        {
            int descriptor;
            do
            {
                descriptor = openat(folder, Terminated(path), flags | O_CLOEXEC, mode);
            } while (descriptor < 0 && LastError == EINTR);
            return descriptor;
        }

        /// <summary>statx of path in folder (of the descriptor itself with an empty path); the
        /// errno, or 0.</summary>
        internal static int Status(int folder, byte[] path, bool followLinks, out FileStatus status)
        {
            var buffer = new byte[256];
            int flags = (followLinks ? 0 : AT_SYMLINK_NOFOLLOW) | (path.Length <= 1 ? AT_EMPTY_PATH : 0);
            status = new FileStatus();
            if (statx(folder, Terminated(path), flags, STATX_BASIC_STATS, buffer) != 0)
            {
                return LastError;
            }
            status.Uid = BitConverter.ToUInt32(buffer, 20);
            status.Gid = BitConverter.ToUInt32(buffer, 24);
            status.Mode = BitConverter.ToUInt16(buffer, 28);
            status.Ino = BitConverter.ToUInt64(buffer, 32);
            status.Size = BitConverter.ToInt64(buffer, 40);
            status.DevMajor = BitConverter.ToUInt32(buffer, 136);
            status.DevMinor = BitConverter.ToUInt32(buffer, 140);
            return 0;
        }

        internal static int Status(int descriptor, out FileStatus status)
        {
            return Status(descriptor, new byte[] { 0 }, true, out status);
        }

        /// <summary>The text of the link, or null with errno in error.</summary>
        internal static byte[] ReadLink(int folder, byte[] path, out int error)
        {
            var buffer = new byte[4096];
            long length = (long)readlinkat(folder, Terminated(path), buffer, (IntPtr)buffer.Length);
            error = length < 0 ? LastError : 0;
            if (length < 0)
            {
                return null;
            }
            var text = new byte[length];
            Buffer.BlockCopy(buffer, 0, text, 0, (int)length);
            return text;
        }

        internal static int Rename(int folder, byte[] from, byte[] to)
        {
            return renameat(folder, Terminated(from), folder, Terminated(to)) == 0 ? 0 : LastError;
        }

        internal static int Unlink(int folder, byte[] path)
        {
            return unlinkat(folder, Terminated(path), 0) == 0 ? 0 : LastError;
        }

        /// <summary>Writes count bytes of data whole; the errno, or 0.</summary>
        internal static int WriteAll(int descriptor, byte[] data, int count)
        {
            int offset = 0;
            while (offset < count)
            {
                // A partial write is rare: the rest is copied out to go again from its start.
                byte[] piece = data;
                if (offset > 0)
                {
                    piece = new byte[count - offset];
                    Buffer.BlockCopy(data, offset, piece, 0, piece.Length);
                }
                long written = (long)write(descriptor, piece, (IntPtr)(count - offset));
                if (written < 0)
                {
                    int error = LastError;
                    if (error != EINTR)
                    {
                        return error;
                    }
                    continue;
                }
                offset += (int)written;
            }
            return 0;
        }

        /// <summary>Reads up to count bytes at offset into data; the count read, or -1.</summary>
        internal static int ReadAt(int descriptor, byte[] data, int count, long offset)
        {
            long read;
            do
            {
                read = (long)pread(descriptor, data, (IntPtr)count, offset);
            } while (read < 0 && LastError == EINTR);
            return (int)read;
        }

        /// <summary>Whether descriptor is open in this process.</summary>
        internal static bool IsOpen(int descriptor)
        {
            return fcntl(descriptor, F_GETFD) != -1;
        }

        /// <summary>A write past the process's file size limit kills the process by SIGXFSZ unless
        /// it is ignored, leaving a temporary file behind; ignored, the write fails with EFBIG,
        /// an error like any other. Called as a document opens; a handler the host set stays.</summary>
        internal static void ReportFileSizeLimitAsError()
        {
            var ignore = (IntPtr)1;
            IntPtr previous = signal(SIGXFSZ, ignore);
            if (previous != IntPtr.Zero && previous != ignore)
            {
                signal(SIGXFSZ, previous);
            }
        }
    }

    /// <summary>A file read through a descriptor of its own: the runtime's FileStream takes
    /// only handles it opened itself (Mono's are not descriptors), and a form file is opened by
    /// its bytes, which need not be a .NET string.</summary>
    sealed class DescriptorReader : Stream
    {
        int descriptor;
        readonly long length;
        long position;

        internal DescriptorReader(int descriptor, long length)
        {
            this.descriptor = descriptor;
            this.length = length;
        }

        public override bool CanRead { get { return descriptor >= 0; } }
        public override bool CanSeek { get { return descriptor >= 0; } }
        public override bool CanWrite { get { return false; } }
        public override long Length { get { return length; } }

        public override long Position
        {
            get { return position; }
            set { position = value; }
        }

        public override int Read(byte[] buffer, int offset, int count)
        {
            byte[] into = offset == 0 ? buffer : new byte[count];
            int read = Posix.ReadAt(descriptor, into, count, position);
            if (read < 0)
            {
                throw new IOException(Posix.Describe(Posix.LastError));
            }
            if (offset != 0)
            {
                Buffer.BlockCopy(into, 0, buffer, offset, read);
            }
            position += read;
            return read;
        }

        public override long Seek(long offset, SeekOrigin origin)
        {
            position = origin == SeekOrigin.Begin ? offset : origin == SeekOrigin.Current ? position + offset
                                                                                          : length + offset;
            return position;
        }

        public override void Flush() { }

        public override void SetLength(long value)
        {
            throw new NotSupportedException();
        }

        public override void Write(byte[] buffer, int offset, int count)
        {
            throw new NotSupportedException();
        }

        protected override void Dispose(bool disposing)
        {
            if (descriptor >= 0)
            {
                Posix.close(descriptor);
                descriptor = -1;
            }
            base.Dispose(disposing);
        }
    }
}
