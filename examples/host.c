/* A minimal host: writes a two-page document to standard output. Each page is a form of a
 * form file, filled in with values and marks placed by element calls after it.
 * Usage: host FORM_FILE, a file with the forms RETURN and SCHEDULE (tax_return.vxo). */
#include <KWORenderMgmt.h>

#include <stdio.h>

/* Field values are written as TEXT elements of this kind, in the style "10CN". */
#define VALUE_KIND 5

int main(int argc, char** argv) {
    /* Two rich text blocks: codes (attribute 0x41, line 1), text "Checked by", a tab; then
     * (attribute 0x40) the name. Each block ends with a 0x00. */
    static const char note[] = "\x0C"
                               "a\x41l\x01"
                               "\x0C"
                               "Checked by\t\0"
                               "\x0C"
                               "a\x40"
                               "\x0C"
                               "J. Smith";
    const char* form_file;

    if (argc != 2) {
        fprintf(stderr, "usage: %s FORM_FILE\n", argv[0]);
        return 2;
    }
    form_file = argv[1];

    KWO_WriteHeader(0, stdout, 2, "Annual Return", "EN", "", "");

    /* Page 1: the return, with the three amounts filled in and the box ticked. Digits alone
     * read as a line label, so the amounts are written bold. */
    KWO_Render_InitFieldNum(0);
    if (KWO_VOXL_Render(0, stdout, 1, form_file, "RETURN") != 0) {
        fprintf(stderr, "host: cannot render RETURN from %s\n", form_file);
        return 1;
    }
    KWO_Render_ValueString(0, stdout, 8800, 2400, VALUE_KIND, 0, 0, "48250");
    KWO_Render_ValueString(0, stdout, 8800, 2700, VALUE_KIND, 0, 0, "1315");
    KWO_Render_ValueString(0, stdout, 8800, 3000, VALUE_KIND, 0, 0, "49565");
    KWO_Render_Rect(stdout, 2200, 3600, 2400, 3800, 0, 0, 10, 0, 1, 0x000000);

    /* Page 2: the schedule, with a note in rich text and an arrow pointing at it. */
    KWO_Render_InitFieldNum(0);
    if (KWO_VOXL_Render(0, stdout, 2, form_file, "SCHEDULE") != 0) {
        fprintf(stderr, "host: cannot render SCHEDULE from %s\n", form_file);
        return 1;
    }
    KWO_Render_RTF_String(0, stdout, (int)sizeof note, 6400, 13100, 0, 0, 1, 8, 0, 0, note);
    KWO_Render_Triangle(stdout, 6000, 13100, 0, 13200, 0, 0, 0, 0, 0);

    KWO_WriteEnd(0, stdout);
    return fflush(stdout) == 0 ? 0 : 1;
}
