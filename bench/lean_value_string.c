#include "lean_value_string.h"

#include <string.h>

#define MAX_TEXT 240
#define BOLD_KIND 266
#define SHIFTED_KIND 0x2001010A

static char four_digits[10000][4];
static int digit_count[10000]; /* without leading zeros, at least one */

static const int shifted_offsets[6] = {120, 120, 50, -50, -50, -200};

void lean_value_string_prepare(void) {
    int v;
    for (v = 0; v < 10000; ++v) {
        four_digits[v][0] = (char)('0' + v / 1000);
        four_digits[v][1] = (char)('0' + v / 100 % 10);
        four_digits[v][2] = (char)('0' + v / 10 % 10);
        four_digits[v][3] = (char)('0' + v % 10);
        digit_count[v] = v >= 1000 ? 4 : v >= 100 ? 3 : v >= 10 ? 2 : 1;
    }
}

static char* put(char* at, const char* bytes, size_t size) {
    memcpy(at, bytes, size);
    return at + size;
}

/* value with at least min_digits digits, zero-filled as printf's "%0*d" fills it. */
static char* put_number(char* at, int32_t value, int min_digits) {
    if (value >= 0 && value < 10000) {
        const int kept = digit_count[value] > min_digits ? digit_count[value] : min_digits;
        return put(at, four_digits[value] + 4 - kept, (size_t)kept);
    }
    return at + sprintf(at, "%0*d", min_digits, (int)value);
}

static int32_t low16(int value) {
    return (int16_t)(uint16_t)((uint32_t)value & 0xFFFFu);
}

/* Digits, then lower-case letters, with any number of 0x0E marks: bold, or plain after an odd
 * number of marks. Anything else keeps its attribute. */
static int label_attribute(const char* text, size_t size, int attribute) {
    int toggled = 0;
    int seen_digit = 0;
    size_t k;
    for (k = 0; k < size; ++k) {
        const char c = text[k];
        if (c == 0x0E) {
            toggled = !toggled;
        } else if (c >= '0' && c <= '9') {
            seen_digit = 1;
        } else if (!(seen_digit && c >= 'a' && c <= 'z')) {
            return attribute;
        }
    }
    if (!seen_digit) {
        return attribute;
    }
    return toggled ? 0x40 : 0x41;
}

void lean_value_string(FILE* out, int32_t n, int x, int y, int32_t kind, uint32_t variant,
                       const char* text) {
    char bytes[128 + MAX_TEXT];
    char* at = bytes;
    const size_t size = strlen(text);
    int32_t place_x = low16(x);
    int32_t place_y = low16(y);
    int attribute = 0x40;
    int styled = 1;
    size_t k;
    if (size == 0 || size > MAX_TEXT) {
        return;
    }
    if (kind == BOLD_KIND) {
        place_y -= 60;
        attribute = 0x41;
        styled = 0;
    } else if (kind == SHIFTED_KIND) {
        place_x += shifted_offsets[variant < 5 ? variant : 5];
    }
    if (text[0] == ' ') {
        for (k = 0; k < size && text[k] == ' '; ++k) {
        }
        if (k == size) {
            return;
        }
    } else if (text[0] == 0x0E || (text[0] >= '0' && text[0] <= '9')) {
        attribute = label_attribute(text, size, attribute);
    }
    /* The page's units: a quarter of the layout's, from its origin; text on its baseline. */
    at = put(at, "TEXT\n.X ", 8);
    at = put_number(at, (place_x >> 2) + 58, 1);
    at = put(at, "\n.Y ", 4);
    at = put_number(at, (place_y >> 2) + 152 + 24, 1);
    at = put(at, "\n.H 8\n.B ", 9);
    *at++ = (char)('0' + attribute - 0x40);
    at = put(at, "\n.A 0\n.N ", 9);
    at = put_number(at, n, 4);
    *at++ = '\n';
    if (styled) {
        at = put(at, ".S 10CN\n", 8);
    }
    at = put(at, ".E ", 3);
    for (k = 0; k < size; ++k) {
        const char c = text[k];
        /* The comma separates values for the reader; no line break may start a line. */
        *at++ = c == ',' ? '\x0F' : c == '\n' || c == '\r' ? ' ' : c;
    }
    *at++ = '\n';
    fwrite(bytes, 1, (size_t)(at - bytes), out);
}
