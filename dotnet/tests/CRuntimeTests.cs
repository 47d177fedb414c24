// Which C runtime the package takes its streams from: on Windows the UCRT, and only with a
// library DLL that links it, read from the DLL's import table. Windows itself is not here,
// so the reading is checked on built-up tables and on the cross-built DLLs where they are.
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using KWORenderMgmt;
using NUnit.Framework;

namespace KWORenderMgmt.Tests
{
    [TestFixture]
    public class CRuntimeTests
    {
        static void Put16(byte[] data, int at, int value)
        {
            data[at] = (byte)value;
            data[at + 1] = (byte)(value >> 8);
        }

        static void Put32(byte[] data, int at, long value)
        {
            for (int i = 0; i < 4; ++i)
            {
                data[at + i] = (byte)(value >> (8 * i));
            }
        }

        /// <summary>A minimal PE file: the DOS stub's e_lfanew, the COFF and optional headers, one
        /// section at RVA 0x1000 (file offset 0x200) holding the import descriptors and names.</summary>
        static byte[] Dll(string[] imports, bool pe32Plus = true, int cut = -1)
        {
            int optionalSize = pe32Plus ? 240 : 224;
            var data = new byte[0x600];
            data[0] = (byte)'M';
            data[1] = (byte)'Z';
            Put32(data, 0x3C, 0x40);
            Encoding.ASCII.GetBytes("PE\0\0").CopyTo(data, 0x40);
            int coff = 0x44;
            Put16(data, coff, 0x8664);
            Put16(data, coff + 2, 1);
            Put16(data, coff + 16, optionalSize);
            int optional = coff + 20;
            Put16(data, optional, pe32Plus ? 0x20B : 0x10B);
            int directories = optional + (pe32Plus ? 112 : 96);
            Put32(data, directories - 4, 16);
            Put32(data, directories + 8, 0x1000);
            Put32(data, directories + 12, 20 * (imports.Length + 1));
            int section = optional + optionalSize;
            Encoding.ASCII.GetBytes(".idata").CopyTo(data, section);
            Put32(data, section + 8, 0x400);
            Put32(data, section + 12, 0x1000);
            Put32(data, section + 16, 0x400);
            Put32(data, section + 20, 0x200);
            int namesAt = 0x1000 + 20 * (imports.Length + 1);
            for (int index = 0; index < imports.Length; ++index)
            {
                Put32(data, 0x200 + 20 * index + 12, namesAt);
                Put32(data, 0x200 + 20 * index + 16, 0x1300);
                byte[] name = Encoding.ASCII.GetBytes(imports[index] + "\0");
                name.CopyTo(data, 0x200 + namesAt - 0x1000);
                namesAt += name.Length;
            }
            if (cut >= 0)
            {
                Array.Resize(ref data, cut);
            }
            return data;
        }

        [TestCase(new[] { "KERNEL32.dll", "ucrtbase.dll" }, "ucrtbase.dll", TestName = "MinGW UCRT")]
        [TestCase(new[] { "KERNEL32.dll", "msvcrt.dll" }, "msvcrt.dll", TestName = "MinGW msvcrt")]
        [TestCase(new[] { "api-ms-win-crt-stdio-l1-1-0.dll", "KERNEL32.dll", "VCRUNTIME140.dll" }, "ucrtbase.dll",
                  TestName = "Visual C++ /MD")]
        [TestCase(new[] { "KERNEL32.dll" }, null, TestName = "static runtime")]
        public void TheCRuntimeIsReadFromTheImportTable(string[] imports, string runtime)
        {
            foreach (bool pe32Plus in new[] { true, false })
            {
                byte[] dll = Dll(imports, pe32Plus);
                var lower = new List<string>();
                foreach (string name in imports)
                {
                    lower.Add(name.ToLowerInvariant());
                }
                Assert.That(CRuntime.ImportedDlls(dll), Is.EqualTo(lower));
                Assert.That(CRuntime.Of(dll), Is.EqualTo(runtime));
            }
        }

        [Test]
        public void AFileThatIsNoDllIsRefused()
        {
            byte[] noPe = Dll(new[] { "msvcrt.dll" });
            noPe[0x40] = (byte)'X';
            foreach (byte[] data in new[]
                     {
                         new byte[0], Encoding.ASCII.GetBytes("MZ"), Dll(new[] { "msvcrt.dll" }, cut: 0x150),
                         Dll(new[] { "msvcrt.dll" }, cut: 0x210), Encoding.ASCII.GetBytes("\x7f" + "ELF" + new string('\0', 100)),
                         noPe,
                     })
            {
                Assert.Throws<CRuntime.NotAPortableExecutable>(() => CRuntime.ImportedDlls(data));
            }
        }

        [Test]
        public void TheCrossBuiltDllsAreTheirRuntimes()
        {
            string builds = Built.Path("KWO_WINDOWS_DLLS");
            int found = 0;
            foreach (string arch in new[] { "x64", "x86" })
            {
                foreach (var build in new[] { Tuple.Create("-ucrt", CRuntime.Ucrt), Tuple.Create("", CRuntime.Msvcrt) })
                {
                    string dll = Path.Combine(builds, "windows-" + arch + build.Item1, "KWORenderMgmt.dll");
                    if (File.Exists(dll))
                    {
                        Assert.That(CRuntime.Of(File.ReadAllBytes(dll)), Is.EqualTo(build.Item2), dll);
                        ++found;
                    }
                }
            }
            if (found == 0)
            {
                Assert.Ignore("no cross-built DLL in " + builds + " (.ci/windows builds them)");
            }
        }

        [Test]
        public void TheWindowsDllsOfTheNuGetPackageAreUcrtOnes()
        {
            var dlls = Array.FindAll(Built.Path("KWO_NUGET_WINDOWS_DLLS").Split('|'), dll => dll.Length > 0);
            if (dlls.Length == 0)
            {
                Assert.Ignore("the NuGet package holds no Windows DLL: none was built (.ci/windows builds them)");
            }
            foreach (string dll in dlls)
            {
                Assert.That(CRuntime.Of(File.ReadAllBytes(dll)), Is.EqualTo(CRuntime.Ucrt), dll);
            }
        }

        [Test]
        public void StreamsComeFromLibcHere()
        {
            Assert.That(Native.OnWindows, Is.False);
            string path = Path.Combine(Path.GetTempPath(), "kwo-dotnet-native-" + Guid.NewGuid().ToString("N"));
            IntPtr stream = Native.OpenStream(path, "wb");
            Assert.That(stream, Is.Not.EqualTo(IntPtr.Zero));
            try
            {
                Native.KWO_WriteHeader(0, stream, 1, new byte[] { (byte)'T', 0 }, new byte[] { 0 }, new byte[] { 0 },
                                       new byte[] { 0 });
                Assert.That(Native.FlushStream(stream), Is.EqualTo(0));
                Assert.That(Native.StreamError(stream), Is.EqualTo(0));
            }
            finally
            {
                Assert.That(Native.CloseStream(stream), Is.EqualTo(0));
            }
            StringAssert.StartsWith("FORMINFORMATION\n.S T\n", File.ReadAllText(path));
            File.Delete(path);
        }
    }
}
