// Which C runtime a Windows DLL writes its streams with, read from its import table: the
// package opens its streams with the UCRT, so on Windows it refuses a library DLL that links
// another runtime (the msvcrt build of the release ZIP), whose FILE it would read otherwise.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace KWORenderMgmt
{
    static class CRuntime
    {
        internal const string Ucrt = "ucrtbase.dll";
        internal const string Msvcrt = "msvcrt.dll";
        const int Pe32 = 0x10B, Pe32Plus = 0x20B;
        const int ImportDirectory = 1;

        internal sealed class NotAPortableExecutable : Exception
        {
            internal NotAPortableExecutable(string message) : base(message) { }
        }

        static int U16(byte[] data, long offset)
        {
            if (offset < 0 || offset + 2 > data.Length)
            {
                throw new NotAPortableExecutable("cut short at offset " + offset);
            }
            return data[offset] | data[offset + 1] << 8;
        }

        static long U32(byte[] data, long offset)
        {
            if (offset < 0 || offset + 4 > data.Length)
            {
                throw new NotAPortableExecutable("cut short at offset " + offset);
            }
            return (uint)(data[offset] | data[offset + 1] << 8 | data[offset + 2] << 16 | data[offset + 3] << 24);
        }

        static string CString(byte[] data, long offset)
        {
            if (offset < 0 || offset >= data.Length)
            {
                throw new NotAPortableExecutable("name outside the file at offset " + offset);
            }
            int end = Array.IndexOf(data, (byte)0, (int)offset);
            if (end < 0)
            {
                throw new NotAPortableExecutable("name at offset " + offset + " has no end");
            }
            return Encoding.ASCII.GetString(data, (int)offset, end - (int)offset);
        }

        /// <summary>The DLL names of the import table, in table order, lower case.</summary>
        internal static List<string> ImportedDlls(byte[] data)
        {
            if (data.Length < 2 || data[0] != 'M' || data[1] != 'Z')
            {
                throw new NotAPortableExecutable("no MZ signature");
            }
            long pe = U32(data, 0x3C);
            if (U32(data, pe) != 0x00004550)
            {
                throw new NotAPortableExecutable("no PE signature");
            }
            long coff = pe + 4;
            int sectionCount = U16(data, coff + 2);
            int optionalSize = U16(data, coff + 16);
            long optional = coff + 20;
            int magic = U16(data, optional);
            long directories = magic == Pe32 ? optional + 96
                : magic == Pe32Plus ? optional + 112
                : throw new NotAPortableExecutable("unknown optional header magic 0x" + magic.ToString("X"));
            var names = new List<string>();
            if (U32(data, directories - 4) <= ImportDirectory)
            {
                return names;
            }
            long importRva = U32(data, directories + 8 * ImportDirectory);
            if (importRva == 0)
            {
                return names;
            }
            var sections = new List<long[]>();  // virtual address, size, file offset
            long table = optional + optionalSize;
            for (int index = 0; index < sectionCount; ++index)
            {
                long header = table + 40 * index;
                sections.Add(new[] { U32(data, header + 12), Math.Max(U32(data, header + 8), U32(data, header + 16)),
                                     U32(data, header + 20) });
            }
            Func<long, long> fileOffset = rva =>
            {
                foreach (long[] section in sections)
                {
                    if (section[0] <= rva && rva < section[0] + section[1])
                    {
                        return section[2] + rva - section[0];
                    }
                }
                throw new NotAPortableExecutable("address 0x" + rva.ToString("X") + " lies in no section");
            };
            // Each descriptor is 20 bytes; the table ends with one of zeros.
            for (long descriptor = fileOffset(importRva);; descriptor += 20)
            {
                long nameRva = U32(data, descriptor + 12);
                long firstThunk = U32(data, descriptor + 16);
                if (nameRva == 0 && firstThunk == 0)
                {
                    return names;
                }
                names.Add(CString(data, fileOffset(nameRva)).ToLowerInvariant());
            }
        }

        /// <summary>The C runtime DLL whose streams the DLL writes: ucrtbase.dll for the UCRT
        /// (imported directly, as MinGW's UCRT builds do, or through the api-ms-win-crt-* sets of
        /// Visual C++ builds), msvcrt.dll for msvcrt; null for one that links neither as a DLL.</summary>
        internal static string Of(byte[] dll)
        {
            List<string> names = ImportedDlls(dll);
            if (names.Contains(Ucrt) || names.Exists(name => name.StartsWith("api-ms-win-crt-", StringComparison.Ordinal)))
            {
                return Ucrt;
            }
            return names.Contains(Msvcrt) ? Msvcrt : null;
        }

        [DllImport("kernel32.dll", CharSet = CharSet.Unicode, ExactSpelling = true)]
        static extern IntPtr GetModuleHandleW(string name);

        [DllImport("kernel32.dll", CharSet = CharSet.Unicode, ExactSpelling = true)]
        static extern int GetModuleFileNameW(IntPtr module, StringBuilder name, int size);

        static bool checkedLibrary;

        /// <summary>On Windows, refuses a KWORenderMgmt.dll that links another runtime than the
        /// UCRT, whose streams the package opens.</summary>
        internal static void CheckLibrary()
        {
            if (!Native.OnWindows || checkedLibrary)
            {
                return;
            }
            Native.KWO_VOXL_File_Close();  // loads the DLL, and does nothing
            IntPtr module = GetModuleHandleW(Native.LibraryName + ".dll");
            var name = new StringBuilder(32768);
            if (module == IntPtr.Zero || GetModuleFileNameW(module, name, name.Capacity) <= 0)
            {
                throw new DllNotFoundException("kworendermgmt: cannot tell which KWORenderMgmt.dll is loaded");
            }
            string runtime;
            try
            {
                runtime = Of(File.ReadAllBytes(name.ToString()));
            }
            catch (NotAPortableExecutable error)
            {
                throw new BadImageFormatException("kworendermgmt: " + name + ": " + error.Message);
            }
            if (runtime != Ucrt)
            {
                throw new DllNotFoundException(
                    "kworendermgmt: " + name + " writes with " + (runtime ?? "a C runtime of its own")
                    + ", and this package opens its streams with the UCRT (ucrtbase.dll): a FILE* of one runtime "
                    + "crashes or hangs another. Use the UCRT build (the package's runtimes/win-*/native/, or ucrt/ of "
                    + "the release ZIP)");
            }
            checkedLibrary = true;
        }
    }
}
