/*
 * KWORenderMgmt: writes form description documents onto a stream the host opened.
 *
 * Call order: KWO_WriteHeader once, then per page a KWO_VOXL_Render followed by any number of
 * element calls, then KWO_WriteEnd. Every call is complete in itself; only the element field
 * number survives between calls. The library is single-threaded: calls must not overlap.
 * docs/host-guide.md shows every export at work, with the lines it writes.
 *
 * Parameter conventions:
 *  - 16-bit values (coordinates, line widths, directions, size codes, flags) travel in `int`;
 *    only their low 16 bits are read, sign-extended: -32768 to 32767.
 *  - `xml_envelope` is such a 16-bit flag: non-zero low 16 bits select envelope mode.
 *  - Strings are NUL-terminated single-byte text (Windows-1252); a null string counts as
 *    empty, except for KWO_VOXL_Render's path and form_name. The library reads them during
 *    the call only.
 *  - A null stream writes nothing. Open the stream in binary mode ("wb").
 *  - Coordinates are layout units, 1/1440 inch, from the top left corner, y growing
 *    downwards. The document holds page units, 1/360 inch: a layout value divided by 4,
 *    rounded toward minus infinity, plus the page origin (58 across, 152 down; 176 down for
 *    TEXT). Line feeds and carriage returns inside a string are written as spaces.
 */
#ifndef KWORENDERMGMT_H
#define KWORENDERMGMT_H

/* The library's version, kept here alone: the build reads these lines for the CMake project
 * and package version, and kworender --version prints the string. */
#define KWO_VERSION_MAJOR 1
#define KWO_VERSION_MINOR 0
#define KWO_VERSION_PATCH 0
#define KWO_VERSION_STRING "1.0.0"

#include <stdio.h>

/* Exact-width types: from <stdint.h>, or on Visual C++ before 2010, which lacks it, from the
 * compiler's own __int32. */
#if defined(_MSC_VER) && _MSC_VER < 1600
typedef __int32 kwo_int32_t;
typedef unsigned __int32 kwo_uint32_t;
#else
#include <stdint.h>
typedef int32_t kwo_int32_t;
typedef uint32_t kwo_uint32_t;
#endif

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(KWO_BUILDING_LIBRARY)
#define KWO_API __declspec(dllexport)
#else
#define KWO_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define KWO_API __attribute__((visibility("default")))
#else
#define KWO_API
#endif

/* C++ callers see that no export throws: noexcept from C++11 on, throw() before it. */
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1900))
#define KWO_NOEXCEPT noexcept
#elif defined(__cplusplus)
#define KWO_NOEXCEPT throw()
#else
#define KWO_NOEXCEPT
#endif

/* Values a host passes. Plain macros, so C89 and the preprocessor can use them; the library
 * exports functions only. */

/* xml_envelope: plain text, or the document inside an XML envelope with the two GUIDs. */
#define KWO_PLAIN 0
#define KWO_ENVELOPE 1

/* Units: layout units per inch (the coordinates passed in) and page units per inch (the
 * numbers written, the HEADER's ".U 360"). */
#define KWO_LAYOUT_UNITS_PER_INCH 1440
#define KWO_PAGE_UNITS_PER_INCH 360

/* KWO_Render_ValueString kinds, compared whole; every other kind is written as KWO_VALUE_PLAIN.
 *  KWO_VALUE_PLAIN    ".B 0" (normal), style "10CN", at (x, y).
 *  KWO_VALUE_BOLD     ".B 1" (bold), no style, 60 layout units higher than y.
 *  KWO_VALUE_SHIFTED  ".B 0", style "10CN", moved across by the variant:
 *                     variant 0 and 1 +120, 2 +50, 3 and 4 -50, 5 and above -200. */
#define KWO_VALUE_PLAIN 0
#define KWO_VALUE_BOLD 266
#define KWO_VALUE_SHIFTED 0x2001010A
#define KWO_SHIFT_RIGHT_120 0
#define KWO_SHIFT_RIGHT_50 2
#define KWO_SHIFT_LEFT_50 3
#define KWO_SHIFT_LEFT_200 5

/* KWO_Render_Triangle directions, written as ".O R", "L", "D" and "U". */
#define KWO_ARROW_RIGHT 0
#define KWO_ARROW_LEFT 1
#define KWO_ARROW_DOWN 2
#define KWO_ARROW_UP 3

/* KWO_Render_Rect fill modes and colours. A BOX is shaded (".S 5") when its colour is one of
 * the four shade greys, or silver with KWO_FILL_SOLID; otherwise ".S 0". A box filled white
 * (KWO_FILL_SOLID, KWO_COLOUR_WHITE) is not written. Any fill mode but 1 acts as
 * KWO_FILL_NONE. */
#define KWO_FILL_NONE 0
#define KWO_FILL_SOLID 1
#define KWO_COLOUR_BLACK 0x000000
#define KWO_COLOUR_WHITE 0xFFFFFF
#define KWO_COLOUR_SILVER 0xC0C0C0
#define KWO_COLOUR_SHADE_0A 0x0A0A0A
#define KWO_COLOUR_SHADE_A0 0xA0A0A0
#define KWO_COLOUR_SHADE_CE 0xCECECE
#define KWO_COLOUR_SHADE_DF 0xDFDFDF
/* A rectangle whose x1 is greater than this is not written. */
#define KWO_RECT_MAX_LEFT 10800

/* Rich text. A string is one or more blocks, each
 *     KWO_RT_FRAME, codes, KWO_RT_FRAME, text bytes, KWO_RT_END
 * and ends at the first byte after a block's KWO_RT_END that is not KWO_RT_FRAME (or at
 * `length`). The _S forms are string literals for building strings by concatenation:
 *     KWO_RT_FRAME_S "a\x41" "l\x01" KWO_RT_FRAME_S "Total" KWO_RT_END_S
 * In the text, KWO_RT_TAB as a block's last byte moves the rest of the line to the next tab
 * stop; a tab elsewhere stays in the text. */
#define KWO_RT_FRAME 0x0C
#define KWO_RT_END 0x00
#define KWO_RT_TAB 0x09
#define KWO_RT_FRAME_S "\x0C"
#define KWO_RT_END_S "\0"
#define KWO_RT_TAB_S "\t"
/* In TEXT content, 0x0E switches bold on or off from there (written 0x9A in envelope mode). */
#define KWO_RT_TOGGLE 0x0E
/* Code letters and their one operand byte (raw, 0 to 255; 0x0C is an operand too):
 *  'a' attribute: KWO_ATTR_NORMAL or KWO_ATTR_BOLD (other values are masked with 0x41)
 *  'l' line number: each step moves down one line height, measured from the first block's
 *  'p' size code (KWO_SIZE_...)
 *  's' tab stops: a count n (at most KWO_RT_MAX_TAB_STOPS are kept), then n offsets from x,
 *      two bytes each, high byte first. Only the first block's count is used.
 *  'f' font and 't' (kept, never written); 'b' and 'e' skip their operand.
 * Any other byte is read over as a code without an operand. */
#define KWO_RT_ATTRIBUTE 'a'
#define KWO_RT_LINE 'l'
#define KWO_RT_SIZE 'p'
#define KWO_RT_TAB_STOPS 's'
#define KWO_RT_FONT 'f'
#define KWO_RT_T_VALUE 't'
#define KWO_RT_SKIP_B 'b'
#define KWO_RT_SKIP_E 'e'
#define KWO_RT_MAX_TAB_STOPS 32
#define KWO_ATTR_NORMAL 0x40
#define KWO_ATTR_BOLD 0x41

/* Size codes (rich text 'p' and the size parameter), written as ".H", a height in points.
 * Line heights in layout units: 100 for size 6, 140 for 7, 8 and 9, 200 for the others.
 *  KWO_SIZE_SMALL    6: written 6.
 *  KWO_SIZE_SWITCHED 7: written 8; written 6 (line height 100) when the first block has
 *                    size 7 and size_switch is KWO_SIZE_SWITCH_ON or more.
 *  KWO_SIZE_NORMAL   8: written 8.
 *  KWO_SIZE_NINE     9: written 8.
 *  KWO_SIZE_SPACED  10: written 8, with the line height 200.
 *  KWO_SIZE_TITLE   18: written 18; every block read while it is in force moves the rest of
 *                    the string 200 layout units down. */
#define KWO_SIZE_SMALL 6
#define KWO_SIZE_SWITCHED 7
#define KWO_SIZE_NORMAL 8
#define KWO_SIZE_NINE 9
#define KWO_SIZE_SPACED 10
#define KWO_SIZE_TITLE 18
#define KWO_SIZE_SWITCH_OFF 0
#define KWO_SIZE_SWITCH_ON 3

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the element field number to n and returns n; the next element call writes n + 1 on
 * its ".N" line ("%04d": -5 is written -005). The number starts at 0 when the library is
 * loaded and wraps from 2147483647 to -2147483648. */
KWO_API int KWO_Render_InitFieldNum(int n) KWO_NOEXCEPT;

/* Does nothing: form files are closed by KWO_VOXL_Render before it returns. Kept for hosts
 * that call it after rendering. */
KWO_API void KWO_VOXL_File_Close(void) KWO_NOEXCEPT;

/* Writes the document header, in envelope mode after the envelope opening, and flushes.
 *  xml_envelope   KWO_PLAIN or KWO_ENVELOPE (16-bit flag).
 *  out            the stream.
 *  p              the number of pages, written ".P p" on the HEADER block.
 *  s, l           the form's title and language, ".S" and ".L" of FORMINFORMATION.
 *  user_guid, password_guid
 *                 written in the envelope only (escaped for XML); not read in plain mode.
 * Returns the character count of the ".P" line (5 for ".P 3"), or a negative number when the
 * stream failed, now or in an earlier call. Takes no field number. */
KWO_API int KWO_WriteHeader(int xml_envelope, FILE* out, int p, const char* s, const char* l,
                            const char* user_guid, const char* password_guid) KWO_NOEXCEPT;

/* Writes the end lines ("ASCIIDATAAPPR", "END") and, in envelope mode, the envelope closing,
 * and flushes. Returns 18 in plain mode and 20 in envelope mode (the character count of the
 * last group of lines), or a negative number when the stream failed, now or earlier. */
KWO_API int KWO_WriteEnd(int xml_envelope, FILE* out) KWO_NOEXCEPT;

/* Writes the rectangle from (x1, y1) to (x2, y2) as a BOX, as a LINE, or not at all.
 *  x1, y1      top left corner, layout units (16-bit).
 *  x2, y2      bottom right corner, layout units (16-bit).
 *  unused1, unused2
 *              not read (16-bit).
 *  m           line width, layout units (16-bit): BOX ".T (m + 9) / 10", LINE ".T m / 10 - 1".
 *  unused3     not read.
 *  fill_mode   KWO_FILL_NONE or KWO_FILL_SOLID (16-bit).
 *  colour      0xRRGGBB; decides the BOX's shade ".S" 0 or 5 (see KWO_FILL_NONE).
 * Wider and taller than m: a BOX (".W", ".H" the extents / 4). Otherwise, when y1 > 0 and one
 * extent exceeds m: a LINE across it (the other extent written 0); here each extent is first
 * cut to 16 bits, so one beyond 32767 wraps. Nothing when x1 is beyond KWO_RECT_MAX_LEFT, for
 * a box filled white, or when both extents are m or less.
 * Takes one field number whatever it writes; returns 0. */
KWO_API int KWO_Render_Rect(FILE* out, int x1, int y1, int x2, int y2, int unused1, int unused2,
                            int m, kwo_int32_t unused3, int fill_mode,
                            kwo_uint32_t colour) KWO_NOEXCEPT;

/* Writes an ARROW mark.
 *  x           left edge, layout units (16-bit).
 *  y1, y2      the span the arrow marks, layout units (16-bit): over 200 or less it is a small
 *              arrow (".T 0") 10 below y2; over more a large one (".T 1") 230 above y2, or
 *              120 above y2 when it points up.
 *  x2          not read.
 *  direction   KWO_ARROW_RIGHT, _LEFT, _DOWN or _UP (16-bit); any other value writes nothing.
 *  unused1 to unused4
 *              not read.
 * Takes one field number; returns 0. */
KWO_API int KWO_Render_Triangle(FILE* out, int x, int y1, int x2, int y2, int direction,
                                int unused1, kwo_int32_t unused2, int unused3,
                                kwo_int32_t unused4) KWO_NOEXCEPT;

/* Writes text as one TEXT element of size 8.
 *  xml_envelope   selects the content form: commas are written 0x0F in plain mode, 0x9B in
 *                 envelope mode, which also escapes & < > " ' (see the guide).
 *  x, y           left end of the baseline, layout units (16-bit).
 *  kind           KWO_VALUE_PLAIN, KWO_VALUE_BOLD or KWO_VALUE_SHIFTED (32-bit).
 *  variant        KWO_SHIFT_... for KWO_VALUE_SHIFTED; not read otherwise.
 *  unused1        not read.
 *  text           the value. Empty or all spaces: nothing is written. A value of digits and
 *                 lower-case letters that starts with a digit ("12", "1a", "48250") is a
 *                 line label and is written bold whatever the kind; "48,250" is not.
 * Takes one field number; returns 0. */
KWO_API int KWO_Render_ValueString(int xml_envelope, FILE* out, int x, int y, kwo_int32_t kind,
                                   kwo_uint32_t variant, int unused1,
                                   const char* text) KWO_NOEXCEPT;

/* Lays out a rich text string (blocks of KWO_RT_FRAME, codes, KWO_RT_FRAME, text, KWO_RT_END)
 * as TEXT elements, one per line and per tab-separated part, all with one field number.
 *  xml_envelope   selects the content form, as for KWO_Render_ValueString.
 *  length         bytes of text to read at most (sizeof a literal is right: its last NUL
 *                 ends the last block); 0 or less writes nothing.
 *  x, y           left end of the first line's baseline, layout units (16-bit); tab stops are
 *                 offsets from x.
 *  unused1, unused2
 *                 not read.
 *  font           the first block's font until an 'f' code (kept, never written).
 *  size           the first block's size code until a 'p' code (KWO_SIZE_...).
 *  size_switch    KWO_SIZE_SWITCH_ON (or more) writes size 7 as 6; see KWO_SIZE_SWITCHED.
 *  unused3        not read.
 *  text           the string; a first byte other than KWO_RT_FRAME writes nothing.
 * A string whose first block has no 'a' code writes ".B -64" until one comes.
 * Takes one field number; returns 0. */
KWO_API int KWO_Render_RTF_String(int xml_envelope, FILE* out, int length, int x, int y,
                                  int unused1, int unused2, int font, int size, int size_switch,
                                  int unused3, const char* text) KWO_NOEXCEPT;

/* Writes the PAGE block, then one form of a form file as its elements.
 *  xml_envelope   selects the content form of its TEXT elements.
 *  page           written ".P" on the PAGE block ("%02d").
 *  path           the form file; when it does not exist, FORM_NAME.vxo in path's directory
 *                 (so the form name is also a file name).
 *  form_name      the directory entry to render, matched without regard to ASCII case; a
 *                 name the file does not hold renders the first form.
 * Only a regular file is read: a FIFO, device, socket or directory is refused at once,
 * without waiting on it. Each element record takes a field number. Returns 0, or 1 when the
 * file cannot be opened or is not a regular file, fails its checks, holds a record that
 * cannot be used before the form ends or itself ends before the form does, or memory runs
 * out (what was written stays); a null path or form_name returns 1 after the PAGE block, a
 * null stream returns 1 and writes nothing. */
KWO_API int KWO_VOXL_Render(int xml_envelope, FILE* out, int page, const char* path,
                            const char* form_name) KWO_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* KWORENDERMGMT_H */
