// Which of the process's descriptors a path names, by what the kernel finds at its end rather
// than by its spelling: /dev/stdout in any spelling, /dev/fd/N, /proc/self/fd/N and a link to
// any of them all end in an entry of the process's own descriptor folder. Only a descriptor
// that was open when the package was first used counts: a number the process opened since (a
// file of its own, or the runtime's) is never written into.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using System.Text.RegularExpressions;

namespace KWORenderMgmt
{
    static class Descriptors
    {
        static readonly string[] OwnFolders = { "/proc/self/fd", "/proc/thread-self/fd" };
        const int LinksFollowed = 40;  // as many as the kernel follows before ELOOP

        /// <summary>Whether the system names descriptors by path: Linux, with /proc.</summary>
        internal static readonly bool Known = !Native.OnWindows && Directory.Exists(OwnFolders[0]);

        internal static readonly HashSet<int> OpenAtStart = DescriptorsOpen();

        static HashSet<int> DescriptorsOpen()
        {
            var open = new HashSet<int>();
            if (Known)
            {
                for (int descriptor = 0; descriptor < 1024; ++descriptor)
                {
                    if (Posix.IsOpen(descriptor))
                    {
                        open.Add(descriptor);
                    }
                }
            }
            return open;
        }

        /// <summary>Runs the static initialiser, which notes the descriptors open now.</summary>
        internal static void NoteOpenDescriptors()
        {
            if (OpenAtStart == null)
            {
                throw new InvalidOperationException("kworendermgmt: the open descriptors are not known");
            }
        }

        static readonly Dictionary<string, int> StandardPaths = new Dictionary<string, int>
        {
            { "/dev/stdin", 0 }, { "/dev/stdout", 1 }, { "/dev/stderr", 2 },
        };
        static readonly string[] StandardNames = { "standard input", "standard output", "standard error" };
        static readonly Regex Numbered = new Regex(@"^/(?:dev|proc/self|proc/thread-self|proc/(\d+))/fd/(\d+)$");

        /// <summary>path with its slashes and dots tidied, as os.path.normpath does on POSIX, and
        /// leading slashes made one.</summary>
        static string Tidy(string path)
        {
            bool absolute = path.StartsWith("/", StringComparison.Ordinal);
            var parts = new List<string>();
            foreach (string part in path.Split('/'))
            {
                if (part.Length == 0 || part == ".")
                {
                    continue;
                }
                if (part == ".." && parts.Count > 0 && parts[parts.Count - 1] != "..")
                {
                    parts.RemoveAt(parts.Count - 1);
                }
                else if (part != ".." || !absolute)
                {
                    parts.Add(part);
                }
            }
            string joined = string.Join("/", parts);
            return absolute ? "/" + joined : (joined.Length == 0 ? "." : joined);
        }

        /// <summary>The descriptor path names by its spelling alone, or -1.</summary>
        static int SpelledDescriptor(string path)
        {
            string tidy = Tidy(path);
            int standard;
            if (StandardPaths.TryGetValue(tidy, out standard))
            {
                return standard;
            }
            Match match = Numbered.Match(tidy);
            if (!match.Success)
            {
                return -1;
            }
            if (match.Groups[1].Success
                && match.Groups[1].Value != System.Diagnostics.Process.GetCurrentProcess().Id.ToString())
            {
                return -1;
            }
            int number;
            return int.TryParse(match.Groups[2].Value, out number) ? number : -1;
        }

        /// <summary>EBADF about path, which names standard output and the like by their names.</summary>
        internal static Exception BadDescriptor(string path)
        {
            int spelled = SpelledDescriptor(path);
            string name = spelled >= 0 && spelled <= 2 ? StandardNames[spelled] : path;
            return Posix.Error(Posix.EBADF, name);
        }

        internal static bool OpenForWriting(int descriptor)
        {
            return (Posix.fcntl(descriptor, Posix.F_GETFL) & Posix.O_ACCMODE) != Posix.O_RDONLY;
        }

        static bool IsOwnFolder(int folder)
        {
            FileStatus info;
            if (Posix.Status(folder, out info) != 0)
            {
                return false;
            }
            foreach (string own in OwnFolders)
            {
                FileStatus known;
                if (Posix.Status(Posix.AT_FDCWD, Posix.Bytes(own), true, out known) == 0 && known.SameFile(info))
                {
                    return true;
                }
            }
            return false;
        }

        /// <summary>A folder opened by path (relative to base), or -1.</summary>
        static int OpenFolder(byte[] path, int baseFolder)
        {
            int folder = Posix.Open(baseFolder, path.Length == 0 ? new[] { (byte)'.' } : path, Posix.O_PATH);
            if (folder < 0)
            {
                return -1;
            }
            FileStatus info;
            if (Posix.Status(folder, out info) != 0 || !info.IsDirectory)
            {
                Posix.close(folder);
                return -1;
            }
            return folder;
        }

        /// <summary>Splits a path as os.path.split does: the folder part, trailing slashes
        /// stripped unless it is all slashes, and the last name.</summary>
        internal static void Split(byte[] path, out byte[] head, out byte[] tail)
        {
            int cut = Array.LastIndexOf(path, (byte)'/') + 1;
            tail = new byte[path.Length - cut];
            Buffer.BlockCopy(path, cut, tail, 0, tail.Length);
            int headEnd = cut;
            while (headEnd > 0 && path[headEnd - 1] == '/')
            {
                --headEnd;
            }
            if (headEnd == 0)
            {
                headEnd = cut;  // all slashes: kept
            }
            head = new byte[headEnd];
            Buffer.BlockCopy(path, 0, head, 0, headEnd);
        }

        /// <summary>The descriptor number that the entry name of folder ends in, following its
        /// links one at a time, or -1 when it ends in a file's own name.</summary>
        static int EntryOfOwnFolder(int folder, byte[] name, int links)
        {
            string text = Encoding.UTF8.GetString(name);
            if (IsOwnFolder(folder))
            {
                int number;
                return text.Length > 0 && IsDigits(text) && int.TryParse(text, out number) ? number : -1;
            }
            if (links == 0 || text == "" || text == "." || text == "..")
            {
                return -1;
            }
            FileStatus info;
            if (Posix.Status(folder, name, false, out info) != 0 || !info.IsLink)
            {
                return -1;
            }
            int error;
            byte[] target = Posix.ReadLink(folder, name, out error);
            if (target == null)
            {
                return -1;
            }
            byte[] head, tail;
            Split(target, out head, out tail);
            int next = OpenFolder(head, folder);
            if (next < 0)
            {
                return -1;
            }
            try
            {
                return EntryOfOwnFolder(next, tail, links - 1);
            }
            finally
            {
                Posix.close(next);
            }
        }

        static bool IsDigits(string text)
        {
            foreach (char c in text)
            {
                if (c < '0' || c > '9')
                {
                    return false;
                }
            }
            return true;
        }

        /// <summary>The descriptor, open when the package was first used, that path leads to, or
        /// -1 for a path that names a file of its own (or where the system cannot say). Throws
        /// EBADF for a path that leads to a descriptor not open then.</summary>
        internal static int NamedBy(string path)
        {
            if (!Known)
            {
                return -1;
            }
            byte[] head, tail;
            Split(Encoding.UTF8.GetBytes(path), out head, out tail);
            int folder = OpenFolder(head, Posix.AT_FDCWD);
            if (folder < 0)
            {
                return -1;  // opening the path says what is wrong
            }
            int descriptor;
            try
            {
                descriptor = EntryOfOwnFolder(folder, tail, LinksFollowed);
            }
            finally
            {
                Posix.close(folder);
            }
            if (descriptor < 0)
            {
                return -1;
            }
            if (!OpenAtStart.Contains(descriptor) || !Posix.IsOpen(descriptor))
            {
                throw BadDescriptor(path);
            }
            return descriptor;
        }
    }
}
