// The writer `document` of the shared table of output cases (tests/data/output_cases.tsv) in
// C#: four pages of form.vxo's forms to the path given, or with "-" to standard output as a
// Stream target. An exception is status 1 and its message on one line of standard error.
using System;
using System.IO;
using KWORenderMgmt;

static class OutputCaseWriter
{
    static void Write(Document doc)
    {
        foreach (string name in new[] { "FORMA", "FormB", "FORMA", "FormB" })
        {
            doc.Page("form.vxo", name);
        }
        doc.End();
    }

    static int Main(string[] args)
    {
        try
        {
            FieldNumber.Set(0);
            if (args[0] == "-")
            {
                using (Stream output = Console.OpenStandardOutput())
                using (var doc = new Document(output, pages: 4))
                {
                    Write(doc);
                }
            }
            else
            {
                using (var doc = new Document(args[0], pages: 4))
                {
                    Write(doc);
                }
            }
        }
        catch (Exception error)
        {
            Console.Error.WriteLine("kworendermgmt: " + error.Message.Replace("\n", " "));
            return 1;
        }
        return 0;
    }
}
