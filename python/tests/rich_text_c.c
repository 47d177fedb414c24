/* Builds rich text with KWORenderRichText.h from operations read on standard input, one a
 * line, and writes the string's bytes (kwo_rt_length of them) to standard output, for the
 * Python builder's tests to compare with:
 *   code LETTER OPERAND      (numbers)
 *   stops N OFFSET...
 *   text HEX                 (the text's bytes in hex, "-" for none)
 *   text_tab HEX
 * A string the builder refuses prints "invalid" and exits 3. */
#include "KWORenderRichText.h"

#include <stdio.h>
#include <string.h>

static void hex_to_text(const char* hex, char* text, size_t size) {
    size_t length = 0;
    unsigned int byte;
    if (strcmp(hex, "-") != 0) {
        while (length + 1 < size && sscanf(hex + 2 * length, "%2x", &byte) == 1) {
            text[length++] = (char)byte;
        }
    }
    text[length] = '\0';
}

int main(void) {
    static char buffer[65536];
    char line[4096];
    char word[16];
    char argument[2048];
    char text[1024];
    kwo_rich_text rt;
    int length;
    kwo_rt_init(&rt, buffer, (int)sizeof buffer);
    while (fgets(line, sizeof line, stdin) != NULL) {
        int letter = 0;
        int operand = 0;
        if (sscanf(line, "code %d %d", &letter, &operand) == 2) {
            kwo_rt_code(&rt, letter, operand);
        } else if (strncmp(line, "stops ", 6) == 0) {
            int offsets[64];
            int count = 0;
            int used = 0;
            const char* at = line + 6;
            while (count < 64 && sscanf(at, "%d%n", &offsets[count], &used) == 1) {
                at += used;
                ++count;
            }
            /* The first number is the count the caller gives. */
            kwo_rt_tab_stops(&rt, offsets[0], offsets + 1);
        } else if (sscanf(line, "%15s %2047s", word, argument) == 2) {
            hex_to_text(argument, text, sizeof text);
            if (strcmp(word, "text") == 0) {
                kwo_rt_text(&rt, text);
            } else {
                kwo_rt_text_tab(&rt, text);
            }
        }
    }
    length = kwo_rt_length(&rt);
    if (length < 0) {
        puts("invalid");
        return 3;
    }
    return fwrite(buffer, 1, (size_t)length, stdout) == (size_t)length ? 0 : 1;
}
