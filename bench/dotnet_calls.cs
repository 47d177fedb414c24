// What one element call of the .NET package costs, beside the floor of a bare P/Invoke call of
// KWO_Render_ValueString (Native, its bytes encoded once) into a C stream, for a path target
// and a MemoryStream target.
//     mono DotnetCalls.exe [CALLS [RUNS]]
// Each figure is the fastest of RUNS runs of CALLS calls, in microseconds per call; the ratio
// is to the floor.
using System;
using System.Diagnostics;
using System.IO;
using System.Text;
using KWORenderMgmt;

static class DotnetCalls
{
    // A form file of one form, BLANK, with no element: its header, its directory entry (the
    // name padded to 32 bytes, the stream's offset 46) and an end-of-form record.
    static byte[] BlankForm()
    {
        var form = new byte[50];
        new byte[] { 0, 1, 6, 0, 1, 0, 1, 1, 40, 0 }.CopyTo(form, 0);
        Encoding.ASCII.GetBytes("BLANK").CopyTo(form, 10);
        form[42] = 46;
        new byte[] { 4, 0, 4, 0 }.CopyTo(form, 46);
        return form;
    }

    static readonly RichText Note = new RichText().Code('a', 0x41).Code('l', 1).Text("Total");

    static double Fastest(int runs, Func<double> run)
    {
        double best = double.MaxValue;
        for (int i = 0; i < runs; ++i)
        {
            best = Math.Min(best, run());
        }
        return best;
    }

    static double PerCall(Stopwatch watch, int calls)
    {
        return watch.Elapsed.TotalMilliseconds * 1000 / calls;
    }

    static double Floor(int calls, string folder)
    {
        IntPtr stream = Native.OpenStream(Path.Combine(folder, "bare.txt"), "wb");
        if (stream == IntPtr.Zero)
        {
            throw new IOException("cannot open the floor's stream");
        }
        byte[] text = Encoding.ASCII.GetBytes("48,250\0");
        var watch = Stopwatch.StartNew();
        for (int i = 0; i < calls; ++i)
        {
            Native.KWO_Render_ValueString(0, stream, 8700, 2400, 0, 0, 0, text);
        }
        watch.Stop();
        Native.CloseStream(stream);
        return PerCall(watch, calls);
    }

    static double PackageCall(string name, bool toPath, int calls, string folder, string blank)
    {
        var memory = new MemoryStream();
        using (var doc = toPath ? new Document(Path.Combine(folder, "document.txt")) : new Document(memory))
        {
            doc.Page(blank, "BLANK");
            var watch = Stopwatch.StartNew();
            switch (name)
            {
            case "Value":
                for (int i = 0; i < calls; ++i) doc.Value(8700, 2400, "48,250");
                break;
            case "Rect":
                for (int i = 0; i < calls; ++i) doc.Rect(2980, 3550, 3100, 3670, lineWidth: 10);
                break;
            case "Arrow":
                for (int i = 0; i < calls; ++i) doc.Arrow(600, 3800, 4200, ArrowDirection.Down);
                break;
            default:
                for (int i = 0; i < calls; ++i) doc.RichText(1000, 400, Note);
                break;
            }
            watch.Stop();
            doc.End();
            return PerCall(watch, calls);
        }
    }

    static string Processor()
    {
        try
        {
            foreach (string line in File.ReadAllLines("/proc/cpuinfo"))
            {
                if (line.StartsWith("model name", StringComparison.Ordinal))
                {
                    return line.Substring(line.IndexOf(':') + 1).Trim();
                }
            }
        }
        catch (IOException)
        {
        }
        return "an unknown processor";
    }

    static int Main(string[] args)
    {
        int calls = args.Length > 0 ? int.Parse(args[0]) : 100000;
        int runs = args.Length > 1 ? int.Parse(args[1]) : 5;
        string folder = Path.Combine(Path.GetTempPath(), "kwo-dotnet-bench-" + Guid.NewGuid().ToString("N"));
        Directory.CreateDirectory(folder);
        try
        {
            string blank = Path.Combine(folder, "blank.vxo");
            File.WriteAllBytes(blank, BlankForm());
            Type runtime = Type.GetType("Mono.Runtime");
            string version = runtime != null
                ? (string)runtime.GetMethod("GetDisplayName", System.Reflection.BindingFlags.NonPublic
                                                              | System.Reflection.BindingFlags.Static).Invoke(null, null)
                : Environment.Version.ToString();
            Console.WriteLine("{0:N0} calls, fastest of {1}; {2}, {3} cores; {4}", calls, runs, Processor(),
                              Environment.ProcessorCount, version);
            PackageCall("Value", false, calls, folder, blank);  // compiled and warm before any timing
            Floor(calls, folder);
            double floor = Fastest(runs, () => Floor(calls, folder));
            Console.WriteLine("floor  Native.KWO_Render_ValueString  {0,6:F3} us", floor);
            foreach (string name in new[] { "Value", "Rect", "Arrow", "RichText" })
            {
                double path = Fastest(runs, () => PackageCall(name, true, calls, folder, blank));
                double memory = Fastest(runs, () => PackageCall(name, false, calls, folder, blank));
                Console.WriteLine("doc.{0,-9} path {1,6:F3} us ({2:F2}x)  MemoryStream {3,6:F3} us ({4:F2}x)", name, path,
                                  path / floor, memory, memory / floor);
            }
        }
        finally
        {
            Directory.Delete(folder, true);
        }
        return 0;
    }
}
