/* A value string written the way a careful C programmer would write it by hand: one buffer,
 * numbers from a table of four digits, the label rule and the content byte by byte, one
 * fwrite. It stands beside the library's value strings to show how close hand-written code
 * comes to the floor. */
#ifndef KWO_BENCH_LEAN_VALUE_STRING_H
#define KWO_BENCH_LEAN_VALUE_STRING_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Fills the digit table; call once before lean_value_string. */
void lean_value_string_prepare(void);

/* Writes what KWO_Render_ValueString(0, out, x, y, kind, variant, 0, text) writes as field
 * number n, for a non-empty text of up to 240 bytes; writes nothing for any other text. */
void lean_value_string(FILE* out, int32_t n, int x, int y, int32_t kind, uint32_t variant,
                       const char* text);

#ifdef __cplusplus
}
#endif

#endif
