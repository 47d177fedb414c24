// Where a document's bytes go: a caller's Stream, written as the calls come, or a path,
// written through a temporary file beside it that replaces it only when the document is
// complete (on Linux as kworender render -o writes OUT, elsewhere through FileStream).
using System;
using System.IO;
using System.Text;

namespace KWORenderMgmt
{
    /// <summary>Which file a path or a target is: by device and inode on Linux, by full path
    /// elsewhere.</summary>
    sealed class FileIdentity
    {
        internal FileStatus? Status;
        internal string FullPath;

        internal bool Same(FileIdentity other)
        {
            if (other == null)
            {
                return false;
            }
            if (Status.HasValue && other.Status.HasValue)
            {
                return Status.Value.SameFile(other.Status.Value);
            }
            return FullPath != null && other.FullPath != null
                   && string.Equals(FullPath, other.FullPath,
                                    Native.OnWindows ? StringComparison.OrdinalIgnoreCase : StringComparison.Ordinal);
        }

        internal static FileIdentity OfPath(string path)
        {
            if (Descriptors.Known)
            {
                FileStatus status;
                return Posix.Status(Posix.AT_FDCWD, Posix.Bytes(path), true, out status) == 0
                    ? new FileIdentity { Status = status } : null;
            }
            return new FileIdentity { FullPath = Path.GetFullPath(path) };
        }
    }

    interface ITarget
    {
        /// <summary>How many bytes of calls a document gathers before it hands them on.</summary>
        int PieceSize { get; }
        /// <summary>Whether a document closed without its end still hands on what it gathered.</summary>
        bool KeepsUnfinished { get; }
        void Write(byte[] data, int count);
        void Flush();
        void Commit();
        void Abandon();
        /// <summary>Whether the document would be written into, or replace, the file.</summary>
        bool Holds(FileIdentity file);
    }

    /// <summary>A caller's Stream, which the caller keeps open and closes.</summary>
    sealed class StreamTarget : ITarget
    {
        readonly Stream stream;

        internal StreamTarget(Stream stream)
        {
            if (!stream.CanWrite && !stream.CanRead && !stream.CanSeek)
            {
                throw new ArgumentException("kworendermgmt: the target stream is closed", nameof(stream));
            }
            if (!stream.CanWrite)
            {
                throw new ArgumentException("kworendermgmt: the target stream is not open for writing", nameof(stream));
            }
            this.stream = stream;
        }

        public int PieceSize { get { return 4096; } }
        public bool KeepsUnfinished { get { return true; } }

        public void Write(byte[] data, int count)
        {
            stream.Write(data, 0, count);
        }

        public void Flush()
        {
            stream.Flush();
        }

        public void Commit()
        {
            stream.Flush();
        }

        public void Abandon() { }

        public bool Holds(FileIdentity file)
        {
            var fileStream = stream as FileStream;
            if (fileStream == null)
            {
                return false;
            }
            FileIdentity own;
            try
            {
                own = FileIdentity.OfPath(fileStream.Name);
            }
            catch (Exception error) when (error is IOException || error is ArgumentException
                                          || error is NotSupportedException)
            {
                return false;
            }
            return own != null && own.Same(file);
        }
    }

    /// <summary>
    /// A file by path on Linux, like kworender render -o. A regular file gets the document
    /// through a new file beside it (.kworendermgmt-, 16 hex digits, .tmp), renamed over it at
    /// the end, so the path holds the old file or the whole new one, never a part; links are
    /// followed by the kernel, under its rules. A path that names one of the process's
    /// descriptors (/dev/stdout, /dev/fd/3, a link to one) is written through that descriptor,
    /// in place, at its offset; so are a device and a FIFO. Every error names the path as the
    /// caller gave it, never the temporary file.
    /// </summary>
    sealed class PosixPathTarget : ITarget
    {
        const string TemporaryPrefix = ".kworendermgmt-", TemporarySuffix = ".tmp";
        static readonly Random Names = new Random();

        readonly string path;
        int folder = -1;      // the final file's folder, by descriptor
        byte[] final;         // the file replaced: its name in folder, or its path
        byte[] temporary;     // the temporary file's name in folder
        bool created;         // an empty file made through a link that led nowhere yet
        FileStatus? identity; // the file written or replaced
        int file = -1;

        internal PosixPathTarget(string path)
        {
            this.path = path;
            try
            {
                Open();
            }
            catch
            {
                Abandon();
                throw;
            }
        }

        ~PosixPathTarget()
        {
            Abandon();
        }

        public int PieceSize { get { return 64 * 1024; } }
        public bool KeepsUnfinished { get { return false; } }

        Exception Error(int number)
        {
            return Posix.Error(number, path);
        }

        void Open()
        {
            int descriptor = Descriptors.NamedBy(path);
            if (descriptor >= 0)
            {
                if (!Descriptors.OpenForWriting(descriptor))
                {
                    throw Descriptors.BadDescriptor(path);
                }
                InPlace(Posix.fcntl_int(descriptor, Posix.F_DUPFD_CLOEXEC, 0));
                return;
            }
            byte[] bytes = Posix.Bytes(path);
            FileStatus? existing = null;
            int found = Posix.Open(Posix.AT_FDCWD, bytes, Posix.O_PATH);  // through links, as allowed
            if (found < 0 && Posix.LastError != Posix.ENOENT)
            {
                throw Error(Posix.LastError);
            }
            try
            {
                FileStatus info = new FileStatus();
                bool exists = found >= 0 && Posix.Status(found, out info) == 0;
                if (exists && info.IsDirectory)
                {
                    throw Error(Posix.EISDIR);
                }
                if (exists && !info.IsRegular)
                {
                    // Renaming over a device or a FIFO would replace it with a regular file.
                    InPlace(Posix.Open(Posix.AT_FDCWD, Posix.Bytes("/proc/self/fd/" + found),
                                       Posix.O_WRONLY | Posix.O_NOCTTY));
                    return;
                }
                FileStatus link;
                if (!exists && Posix.Status(Posix.AT_FDCWD, bytes, false, out link) == 0 && link.IsLink)
                {
                    // A link to no file yet: the file is made through it, under the kernel's
                    // rules for links, and removed again unless the document is complete.
                    int made = Posix.Open(Posix.AT_FDCWD, bytes, Posix.O_WRONLY | Posix.O_CREAT | Posix.O_NOCTTY,
                                          Convert.ToUInt32("666", 8));
                    if (made < 0)
                    {
                        throw Error(Posix.LastError);
                    }
                    created = true;
                    final = Resolved(made);
                    Posix.close(made);
                }
                else if (exists)
                {
                    existing = info;
                    identity = info;
                    final = Resolved(found) ?? bytes;
                }
                else
                {
                    final = bytes;
                }
            }
            finally
            {
                if (found >= 0)
                {
                    Posix.close(found);
                }
            }
            if (final == null)
            {
                throw new IOException(path + ": cannot follow the link: the system does not say where it leads "
                                      + "(/proc/self/fd)");
            }
            MakeTemporary(existing);
        }

        /// <summary>The path of the file open on descriptor as the kernel resolved it, every link
        /// followed under its rules, or null where /proc cannot say.</summary>
        static byte[] Resolved(int descriptor)
        {
            int error;
            byte[] resolved = Posix.ReadLink(Posix.AT_FDCWD, Posix.Bytes("/proc/self/fd/" + descriptor), out error);
            return resolved != null && resolved.Length > 0 && resolved[0] == '/' ? resolved : null;
        }

        void InPlace(int descriptor)
        {
            if (descriptor < 0)
            {
                throw Error(Posix.LastError);
            }
            file = descriptor;
            FileStatus info;
            if (Posix.Status(descriptor, out info) == 0)
            {
                identity = info;
            }
        }

        void MakeTemporary(FileStatus? existing)
        {
            byte[] directory, name;
            Descriptors.Split(final[final.Length - 1] == 0 ? Trimmed(final) : final, out directory, out name);
            // Opened once: should the folder be renamed or replaced meanwhile, the file still
            // replaces the very file found, or goes again, and nothing stays behind.
            folder = Posix.Open(Posix.AT_FDCWD, directory.Length == 0 ? new[] { (byte)'.' } : directory, Posix.O_PATH);
            if (folder < 0)
            {
                throw Error(Posix.LastError);
            }
            final = name;
            for (int tries = 0; tries < 100; ++tries)
            {
                byte[] candidate;
                lock (Names)
                {
                    candidate = Encoding.ASCII.GetBytes(TemporaryPrefix + Names.Next().ToString("x8")
                                                        + Names.Next().ToString("x8") + TemporarySuffix);
                }
                int descriptor = Posix.Open(folder, candidate, Posix.O_WRONLY | Posix.O_CREAT | Posix.O_EXCL,
                                            Convert.ToUInt32("666", 8));
                if (descriptor >= 0)
                {
                    temporary = candidate;
                    file = descriptor;
                    if (existing.HasValue)
                    {
                        // Never more open than the file it replaces, not even while it is written.
                        Posix.fchmod(descriptor, existing.Value.Mode & Convert.ToUInt32("600", 8));
                    }
                    return;
                }
                if (Posix.LastError != Posix.EEXIST)
                {
                    throw Error(Posix.LastError);
                }
            }
            throw new IOException(path + ": cannot find a free temporary name beside it");
        }

        static byte[] Trimmed(byte[] terminated)
        {
            var bytes = new byte[terminated.Length - 1];
            Buffer.BlockCopy(terminated, 0, bytes, 0, bytes.Length);
            return bytes;
        }

        public bool Holds(FileIdentity other)
        {
            return identity.HasValue && other != null && other.Status.HasValue
                   && identity.Value.SameFile(other.Status.Value);
        }

        public void Write(byte[] data, int count)
        {
            int error = Posix.WriteAll(file, data, count);
            if (error != 0)
            {
                throw Error(error);
            }
        }

        // Writes go straight to the descriptor: nothing is held back here.
        public void Flush() { }

        public void Commit()
        {
            try
            {
                if (temporary != null)
                {
                    FileStatus old;
                    if (Posix.Status(folder, final, true, out old) == 0 && old.IsRegular && !created)
                    {
                        TakeOverAttributes(file, old);
                    }
                    if (Posix.fsync(file) != 0)
                    {
                        throw Error(Posix.LastError);
                    }
                }
                int descriptor = file;
                file = -1;
                if (Posix.close(descriptor) != 0)
                {
                    throw Error(Posix.LastError);
                }
                if (temporary != null)
                {
                    int error = Posix.Rename(folder, temporary, final);
                    if (error != 0)
                    {
                        throw Error(error);
                    }
                    temporary = null;
                    created = false;
                }
            }
            finally
            {
                Abandon();
            }
        }

        /// <summary>The replaced file's owner, group and mode for the new one, as far as the user
        /// may.</summary>
        static void TakeOverAttributes(int descriptor, FileStatus old)
        {
            uint mode = old.Mode & Convert.ToUInt32("7777", 8);
            if (Posix.fchown(descriptor, old.Uid, old.Gid) != 0)
            {
                if (Posix.fchown(descriptor, uint.MaxValue, old.Gid) != 0)
                {
                    mode &= ~Convert.ToUInt32("2070", 8);
                }
                FileStatus now;
                if (Posix.Status(descriptor, out now) == 0 && now.Uid != old.Uid)
                {
                    mode &= ~Convert.ToUInt32("4000", 8);
                }
            }
            Posix.fchmod(descriptor, mode);
        }

        public void Abandon()
        {
            if (file >= 0)
            {
                Posix.close(file);
                file = -1;
            }
            int where = folder >= 0 ? folder : Posix.AT_FDCWD;
            if (temporary != null)
            {
                Posix.Unlink(where, temporary);
                temporary = null;
            }
            if (created)
            {
                // Only while it is still the empty file made for this document.
                FileStatus info;
                if (final != null && Posix.Status(where, final, false, out info) == 0 && info.IsRegular
                    && info.Size == 0)
                {
                    Posix.Unlink(where, final);
                }
                created = false;
            }
            if (folder >= 0)
            {
                Posix.close(folder);
                folder = -1;
            }
            GC.SuppressFinalize(this);
        }
    }

    /// <summary>A file by path where the system names no descriptors by path (Windows, macOS):
    /// written through a temporary file beside it, put in its place at the end.</summary>
    sealed class PortablePathTarget : ITarget
    {
        readonly string path;
        readonly string fullPath;
        string temporary;
        FileStream file;

        internal PortablePathTarget(string path)
        {
            this.path = path;
            fullPath = Path.GetFullPath(path);
            if (Directory.Exists(fullPath))
            {
                throw new IOException(path + ": Is a directory");
            }
            string folder = Path.GetDirectoryName(fullPath);
            var random = new Random();
            for (int tries = 0; tries < 100 && file == null; ++tries)
            {
                string candidate = Path.Combine(folder, ".kworendermgmt-" + random.Next().ToString("x8")
                                                        + random.Next().ToString("x8") + ".tmp");
                try
                {
                    file = new FileStream(candidate, FileMode.CreateNew, FileAccess.Write, FileShare.None);
                    temporary = candidate;
                }
                catch (IOException) when (File.Exists(candidate))
                {
                }
            }
            if (file == null)
            {
                throw new IOException(path + ": cannot find a free temporary name beside it");
            }
        }

        ~PortablePathTarget()
        {
            if (temporary != null)
            {
                try
                {
                    File.Delete(temporary);
                }
                catch (IOException)
                {
                }
            }
        }

        public int PieceSize { get { return 64 * 1024; } }
        public bool KeepsUnfinished { get { return false; } }

        // The error about the temporary file, said of the path the caller gave.
        IOException Named(IOException error)
        {
            return new IOException(path + ": " + error.Message.Replace(temporary ?? path, path), error);
        }

        public void Write(byte[] data, int count)
        {
            try
            {
                file.Write(data, 0, count);
            }
            catch (IOException error)
            {
                throw Named(error);
            }
        }

        public void Flush()
        {
            try
            {
                file.Flush();
            }
            catch (IOException error)
            {
                throw Named(error);
            }
        }

        public bool Holds(FileIdentity other)
        {
            return new FileIdentity { FullPath = fullPath }.Same(other);
        }

        public void Commit()
        {
            try
            {
                file.Flush(true);
                file.Dispose();
                if (File.Exists(fullPath))
                {
                    File.Replace(temporary, fullPath, null);
                }
                else
                {
                    File.Move(temporary, fullPath);
                }
                temporary = null;
            }
            catch (IOException error)
            {
                throw Named(error);
            }
            finally
            {
                Abandon();
            }
        }

        public void Abandon()
        {
            file.Dispose();
            if (temporary != null)
            {
                File.Delete(temporary);
                temporary = null;
            }
            GC.SuppressFinalize(this);
        }
    }
}
