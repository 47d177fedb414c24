// A minimal host, the C# form of examples/host.c: writes a two-page document to standard
// output, or to the path given after the form file. Each page is a form of a form file, filled
// in with values and marks placed by element calls after it.
// Usage: Host.exe FORM_FILE [OUT], a file with the forms RETURN and SCHEDULE (tax_return.vxo).
using System;
using System.IO;
using KWORenderMgmt;

static class Host
{
    /// <summary>Writes the pages of the document the caller opened, and its end.</summary>
    internal static void WriteDocument(Document doc, string formFile)
    {
        // Bold "Checked by", a tab to the stop 1400 from x, then the name in normal type.
        var note = new RichText().Code('a', 0x41).Code('l', 1).TabStops(1400)
                                 .Text("Checked by", tab: true).Code('a', 0x40).Text("J. Smith");

        // Page 1: the return, with the three amounts in the form's empty boxes and the first
        // filing status ticked with a shaded box.
        FieldNumber.Set(0);
        doc.Page(formFile, "RETURN");
        doc.Value(8700, 2400, "48,250");
        doc.Value(8700, 2700, "1,315");
        doc.Value(8700, 3000, "49,565");
        doc.Rect(2980, 3550, 3100, 3670, lineWidth: 10, fill: Fill.Solid, colour: Colour.Shade0A);

        // Page 2: the schedule, with a note in rich text and an arrow pointing at it.
        FieldNumber.Set(0);
        doc.Page(formFile, "SCHEDULE");
        doc.RichText(6400, 13300, note, font: 1, size: Size.Normal, sizeSwitch: SizeSwitch.Off);
        doc.Arrow(6000, 13200, 13300, ArrowDirection.Right);
        doc.End();
    }

    static int Main(string[] args)
    {
        if (args.Length < 1 || args.Length > 2)
        {
            Console.Error.WriteLine("usage: Host.exe FORM_FILE [OUT]");
            return 2;
        }
        try
        {
            if (args.Length == 2)
            {
                using (var doc = new Document(args[1], pages: 2, title: "Annual Return", language: "EN"))
                {
                    WriteDocument(doc, args[0]);
                }
            }
            else
            {
                using (Stream output = Console.OpenStandardOutput())
                using (var doc = new Document(output, pages: 2, title: "Annual Return", language: "EN"))
                {
                    WriteDocument(doc, args[0]);
                }
            }
        }
        catch (IOException error)
        {
            Console.Error.WriteLine("host: " + error.Message);
            return 1;
        }
        return 0;
    }
}
