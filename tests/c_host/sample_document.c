/*
 * Calls the exports through the caller's table to write one small envelope document, and compares
 * their int results with the expected ones. A mismatch is reported and counted but does not stop
 * the sequence. The bytes written are not examined here; that is left to the caller.
 */
#include "sample_document.h"

/* Returns 1 for a failure, the reverse of ok, so that the caller can add up the results. */
static int check(int ok, const char* what, int* checks) {
    ++*checks;
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
    }
    return ok ? 0 : 1;
}

int kwo_write_sample_document(const struct kwo_exports* e, FILE* out, int* checks) {
    /* Two lines of rich text: codes a 0x40 and l 1, then l 2. */
    static const char rich_text[] = "\x0C"
                                    "a\x40l\x01"
                                    "\x0C"
                                    "First\0"
                                    "\x0C"
                                    "l\x02"
                                    "\x0C"
                                    "Second";
    int failures = 0;
    failures += check(e->write_header(1, out, 1, "C host", "EN", "{user}", "{password}") == 5,
                      "KWO_WriteHeader returns 5", checks);
    failures +=
        check(e->init_field_num(10) == 10, "KWO_Render_InitFieldNum returns its argument", checks);
    failures += check(e->rect(out, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0xA0A0A0) == 0,
                      "KWO_Render_Rect", checks);
    failures += check(e->triangle(out, 100, 200, 0, 401, 3, 0, 0, 0, 0) == 0, "KWO_Render_Triangle",
                      checks);
    failures += check(e->value_string(1, out, 400, 800, 0x2001010A, 2, 0, "A, B & C") == 0,
                      "KWO_Render_ValueString", checks);
    /* sizeof counts the NUL between the two lines and the one at the end, 23 bytes in all; strlen
       would stop after 11, at the end of First. */
    failures += check(
        e->rtf_string(1, out, (int)sizeof rich_text, 1000, 2000, 0, 0, 0, 8, 0, 0, rich_text) == 0,
        "KWO_Render_RTF_String", checks);
    failures += check(e->render_form(1, out, 2, "no-such-dir/missing.vxo", "FORMA") == 1,
                      "KWO_VOXL_Render returns 1 for a missing form file", checks);
    e->file_close();
    failures += check(e->write_end(1, out) == 20, "KWO_WriteEnd returns 20", checks);
    return failures;
}
