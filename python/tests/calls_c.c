/* Makes the library calls read on standard input, one a line, with standard output as the
 * stream, for the package's tests to compare a Document's bytes with what C writes for the
 * same calls. The field number is set to 0 first. MODE is KWO_PLAIN or KWO_ENVELOPE as a
 * number; strings are given as their bytes in hex, "-" for an empty one:
 *   header MODE PAGES TITLE LANGUAGE USER_GUID PASSWORD_GUID
 *   page MODE NUMBER PATH FORM_NAME
 *   value MODE X Y KIND VARIANT TEXT
 *   rich MODE X Y FONT SIZE SIZE_SWITCH TEXT  (the whole string, its length the hex's)
 *   end MODE
 * A line it cannot read exits 3; a call that fails (a page not rendered, a stream error)
 * exits 2. */
#include "KWORenderMgmt.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { max_line = 8192, max_text = max_line / 2 };

/* hex as bytes in text (NUL-terminated); returns the count, or -1 when it is not hex. */
static int from_hex(const char* hex, char* text) {
    int length = 0;
    unsigned int byte;
    if (strcmp(hex, "-") != 0) {
        if (strlen(hex) % 2 != 0) {
            return -1;
        }
        while (hex[2 * length] != '\0') {
            if (length >= max_text - 1 || sscanf(hex + 2 * length, "%2x", &byte) != 1) {
                return -1;
            }
            text[length++] = (char)byte;
        }
    }
    text[length] = '\0';
    return length;
}

int main(void) {
    static char line[max_line];
    static char words[4][max_line];
    static char texts[4][max_text];
    KWO_Render_InitFieldNum(0);
    while (fgets(line, sizeof line, stdin) != NULL) {
        int mode = 0;
        int a = 0;
        int b = 0;
        int c = 0;
        int d = 0;
        int e = 0;
        long kind = 0;
        unsigned long variant = 0;
        int failed = 0;
        int i;
        if (sscanf(line, "header %d %d %s %s %s %s", &mode, &a, words[0], words[1], words[2],
                   words[3]) == 6) {
            for (i = 0; i < 4; ++i) {
                if (from_hex(words[i], texts[i]) < 0) {
                    return 3;
                }
            }
            failed = KWO_WriteHeader(mode, stdout, a, texts[0], texts[1], texts[2], texts[3]) < 0;
        } else if (sscanf(line, "page %d %d %s %s", &mode, &a, words[0], words[1]) == 4) {
            if (from_hex(words[0], texts[0]) < 0 || from_hex(words[1], texts[1]) < 0) {
                return 3;
            }
            failed = KWO_VOXL_Render(mode, stdout, a, texts[0], texts[1]) != 0;
        } else if (sscanf(line, "value %d %d %d %ld %lu %s", &mode, &a, &b, &kind, &variant,
                          words[0]) == 6) {
            if (from_hex(words[0], texts[0]) < 0) {
                return 3;
            }
            KWO_Render_ValueString(mode, stdout, a, b, (kwo_int32_t)kind, (kwo_uint32_t)variant, 0,
                                   texts[0]);
        } else if (sscanf(line, "rich %d %d %d %d %d %d %s", &mode, &a, &b, &c, &d, &e, words[0]) ==
                   7) {
            const int length = from_hex(words[0], texts[0]);
            if (length < 0) {
                return 3;
            }
            KWO_Render_RTF_String(mode, stdout, length, a, b, 0, 0, c, d, e, 0, texts[0]);
        } else if (sscanf(line, "end %d", &mode) == 1) {
            failed = KWO_WriteEnd(mode, stdout) < 0;
        } else {
            return 3;
        }
        if (failed) {
            return 2;
        }
    }
    return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 2;
}
