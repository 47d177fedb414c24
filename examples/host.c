/* A minimal host: writes a two-page document to standard output. Each page is a form of a
 * form file, filled in with values and marks placed by element calls after it.
 * Usage: host FORM_FILE, a file with the forms RETURN and SCHEDULE (tax_return.vxo). */
#include <KWORenderMgmt.h>

#include <stdio.h>

int main(int argc, char** argv) {
    /* Two rich text blocks: codes (attribute bold, line 1, one tab stop 1400 = 0x0578 from x),
     * the text "Checked by" and a tab; then (attribute normal) the name. A literal's pieces
     * are split after each \x escape, so that no letter after it is read as a hex digit. */
    static const char note[] = KWO_RT_FRAME_S "a\x41"
                                              "l\x01"
                                              "s\x01\x05\x78" KWO_RT_FRAME_S
                                              "Checked by" KWO_RT_TAB_S KWO_RT_END_S KWO_RT_FRAME_S
                                              "a\x40" KWO_RT_FRAME_S "J. Smith";
    const char* form_file;

    if (argc != 2) {
        fprintf(stderr, "usage: %s FORM_FILE\n", argv[0]);
        return 2;
    }
    form_file = argv[1];

    KWO_WriteHeader(KWO_PLAIN, stdout, 2, "Annual Return", "EN", "", "");

    /* Page 1: the return, with the three amounts in the form's empty boxes and the first
     * filing status ticked with a shaded box. */
    KWO_Render_InitFieldNum(0);
    if (KWO_VOXL_Render(KWO_PLAIN, stdout, 1, form_file, "RETURN") != 0) {
        fprintf(stderr, "host: cannot render RETURN from %s\n", form_file);
        return 1;
    }
    KWO_Render_ValueString(KWO_PLAIN, stdout, 8700, 2400, KWO_VALUE_PLAIN, 0, 0, "48,250");
    KWO_Render_ValueString(KWO_PLAIN, stdout, 8700, 2700, KWO_VALUE_PLAIN, 0, 0, "1,315");
    KWO_Render_ValueString(KWO_PLAIN, stdout, 8700, 3000, KWO_VALUE_PLAIN, 0, 0, "49,565");
    KWO_Render_Rect(stdout, 2980, 3550, 3100, 3670, 0, 0, 10, 0, KWO_FILL_SOLID,
                    KWO_COLOUR_SHADE_0A);

    /* Page 2: the schedule, with a note in rich text and an arrow pointing at it. */
    KWO_Render_InitFieldNum(0);
    if (KWO_VOXL_Render(KWO_PLAIN, stdout, 2, form_file, "SCHEDULE") != 0) {
        fprintf(stderr, "host: cannot render SCHEDULE from %s\n", form_file);
        return 1;
    }
    KWO_Render_RTF_String(KWO_PLAIN, stdout, (int)sizeof note, 6400, 13300, 0, 0, 1,
                          KWO_SIZE_NORMAL, KWO_SIZE_SWITCH_OFF, 0, note);
    KWO_Render_Triangle(stdout, 6000, 13200, 0, 13300, KWO_ARROW_RIGHT, 0, 0, 0, 0);

    KWO_WriteEnd(KWO_PLAIN, stdout);
    return fflush(stdout) == 0 ? 0 : 1;
}
