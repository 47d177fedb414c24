/*
 * KWORenderMgmt: writes form description documents onto a stream the host opened.
 *
 * Call order: KWO_WriteHeader once, then per page either KWO_VOXL_Render or any number of
 * element calls, then KWO_WriteEnd. Every call is complete in itself; only the element field
 * number survives between calls. The library is single-threaded: calls must not overlap.
 *
 * Parameter conventions:
 *  - 16-bit values (coordinates, line widths, directions, size codes, flags) travel in `int`;
 *    only their low 16 bits are read, sign-extended.
 *  - `xml_envelope` is such a 16-bit flag: non-zero low 16 bits select envelope mode.
 *  - Strings are NUL-terminated single-byte text; a null string counts as empty.
 *  - A null stream writes nothing.
 *  - Page positions are layout units divided by 4, rounded toward minus infinity, plus the
 *    page origin; line feeds and carriage returns inside a string are written as spaces.
 */
#ifndef KWORENDERMGMT_H
#define KWORENDERMGMT_H

/* The library's version, kept here alone: the build reads these lines for the CMake project
 * and package version, and kworender --version prints the string. */
#define KWO_VERSION_MAJOR 1
#define KWO_VERSION_MINOR 0
#define KWO_VERSION_PATCH 0
#define KWO_VERSION_STRING "1.0.0"

#include <stdint.h>
#include <stdio.h>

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

/* C++ callers see that no export throws. */
#ifdef __cplusplus
#define KWO_NOEXCEPT noexcept
#else
#define KWO_NOEXCEPT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Sets the element field number to n and returns n; the next element written carries n + 1.
 * The number wraps from INT32_MAX to INT32_MIN. */
KWO_API int KWO_Render_InitFieldNum(int n) KWO_NOEXCEPT;

/* Does nothing: form files are closed by KWO_VOXL_Render before it returns. Kept for hosts
 * that call it after rendering. */
KWO_API void KWO_VOXL_File_Close(void) KWO_NOEXCEPT;

/* Writes the document header (in envelope mode preceded by the XML envelope opening with the
 * two GUIDs) with s and l on the form information block and p on the HEADER block, and
 * flushes the stream. Returns the character count of the ".P" line, or a negative number
 * when the stream failed (now or in an earlier call). */
KWO_API int KWO_WriteHeader(int xml_envelope, FILE* out, int p, const char* s, const char* l,
                            const char* user_guid, const char* password_guid) KWO_NOEXCEPT;

/* Writes the end lines of the document and, in envelope mode, the envelope closing, and
 * flushes the stream. Returns the character count of the last group of lines (18 plain, 20
 * envelope), or a negative number when the stream failed (now or in an earlier call). */
KWO_API int KWO_WriteEnd(int xml_envelope, FILE* out) KWO_NOEXCEPT;

/* Writes a rectangle from (x1, y1) to (x2, y2) with line width m as a BOX, a thin one as a
 * LINE, or nothing (x1 beyond 10800, a white filled box, too thin both ways).
 * Takes one field number whatever it writes; unused1, unused2 and unused3 are not read. */
KWO_API int KWO_Render_Rect(FILE* out, int x1, int y1, int x2, int y2, int unused1, int unused2,
                            int m, int32_t unused3, int fill_mode, uint32_t colour) KWO_NOEXCEPT;

/* Writes an ARROW at x pointing by direction (0 R, 1 L, 2 D, 3 U), placed from y1 and y2;
 * a direction outside 0 to 3 writes nothing. Takes one field number; returns 0.
 * x2 and unused1 to unused4 are not read. */
KWO_API int KWO_Render_Triangle(FILE* out, int x, int y1, int x2, int y2, int direction,
                                int unused1, int32_t unused2, int unused3,
                                int32_t unused4) KWO_NOEXCEPT;

/* Writes text as one TEXT element at (x, y) whose attribute, style and offset follow kind
 * (and variant for the shifted kind). An empty or all-space text writes nothing.
 * Takes one field number; returns 0. unused1 is not read. */
KWO_API int KWO_Render_ValueString(int xml_envelope, FILE* out, int x, int y, int32_t kind,
                                   uint32_t variant, int unused1, const char* text) KWO_NOEXCEPT;

/* Lays out a rich text string of length bytes (blocks of 0x0C, codes, 0x0C, text, 0x00)
 * at (x, y) as TEXT elements, all carrying one field number; font and size are the first
 * block's defaults. Reads at most length bytes of text. Returns 0. unused1 to 3 are not read. */
KWO_API int KWO_Render_RTF_String(int xml_envelope, FILE* out, int length, int x, int y,
                                  int unused1, int unused2, int font, int size, int size_switch,
                                  int unused3, const char* text) KWO_NOEXCEPT;

/* Writes the PAGE block for page, then renders the form named form_name from the form file
 * at path (or, when path does not exist, FORM_NAME.vxo in path's directory); names match
 * without regard to ASCII case, an unknown name renders the first form. Returns 0, or 1 when
 * the file cannot be opened, fails its checks, holds a record that cannot be used before the
 * form ends, or memory runs out; a null stream returns 1 and writes nothing. */
KWO_API int KWO_VOXL_Render(int xml_envelope, FILE* out, int page, const char* path,
                            const char* form_name) KWO_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* KWORENDERMGMT_H */
