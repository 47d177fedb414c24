/* A host linked the way Visual C++ links one: compiled for the MSVC ABI and linked with
 * lld-link through KWORenderMgmt.lib. No Visual C++ runtime is at hand where this is built,
 * so the host has no C runtime of its own: its entry point calls every export with a null
 * stream, which the library answers without writing, and its return value is the exit
 * status (0 when every answer is the documented one). */
#include "KWORenderMgmt.h"

#include <stddef.h>

int kwo_entry(void) {
    static const char rich_text[] = "\x0C"
                                    "l\x01"
                                    "\x0C"
                                    "Text";
    int failures = 0;
    failures += KWO_WriteHeader(1, NULL, 1, "s", "EN", "{user}", "{password}") != -1;
    failures += KWO_Render_InitFieldNum(41) != 41;
    failures += KWO_Render_Rect(NULL, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0) != 0;
    failures += KWO_Render_Triangle(NULL, 100, 200, 0, 401, 3, 0, 0, 0, 0) != 0;
    failures += KWO_Render_ValueString(1, NULL, 400, 800, 0x2001010A, 2, 0, "A") != 0;
    failures += KWO_Render_RTF_String(1, NULL, (int)sizeof rich_text, 1000, 2000, 0, 0, 0, 8, 0, 0,
                                      rich_text) != 0;
    failures += KWO_VOXL_Render(1, NULL, 1, "missing.vxo", "FORMA") != 1;
    KWO_VOXL_File_Close();
    failures += KWO_WriteEnd(1, NULL) != -1;
    return failures;
}
