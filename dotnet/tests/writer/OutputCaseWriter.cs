// The writer `document` of the shared table of output cases (tests/data/output_cases.tsv) in
// C#: four pages of form.vxo's forms to the path given. An exception is status 1 and its
// message on one line of standard error.
using System;
using KWORenderMgmt;

static class OutputCaseWriter
{
    static int Main(string[] args)
    {
        try
        {
            FieldNumber.Set(0);
            using (var doc = new Document(args[0], pages: 4))
            {
                foreach (string name in new[] { "FORMA", "FormB", "FORMA", "FormB" })
                {
                    doc.Page("form.vxo", name);
                }
                doc.End();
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
