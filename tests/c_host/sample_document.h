/* The document both C hosts write: every export called once, in the order a host calls
 * them. The hosts reach the exports in their own ways (resolved at run time, or through the
 * import library), so they hand them over as a table. */
#ifndef KWO_TEST_SAMPLE_DOCUMENT_H
#define KWO_TEST_SAMPLE_DOCUMENT_H

#include "KWORenderMgmt.h"

#include <stdint.h>
#include <stdio.h>

typedef int(KWO_CALL* kwo_init_field_num_fn)(int);
typedef void(KWO_CALL* kwo_file_close_fn)(void);
typedef int(KWO_CALL* kwo_write_header_fn)(int, FILE*, int, const char*, const char*, const char*,
                                           const char*);
typedef int(KWO_CALL* kwo_write_end_fn)(int, FILE*);
typedef int(KWO_CALL* kwo_rect_fn)(FILE*, int, int, int, int, int, int, int, int32_t, int,
                                   uint32_t);
typedef int(KWO_CALL* kwo_triangle_fn)(FILE*, int, int, int, int, int, int, int32_t, int, int32_t);
typedef int(KWO_CALL* kwo_value_string_fn)(int, FILE*, int, int, int32_t, uint32_t, int,
                                           const char*);
typedef int(KWO_CALL* kwo_rtf_string_fn)(int, FILE*, int, int, int, int, int, int, int, int, int,
                                         const char*);
typedef int(KWO_CALL* kwo_render_form_fn)(int, FILE*, int, const char*, const char*);

struct kwo_exports {
    kwo_init_field_num_fn init_field_num;
    kwo_file_close_fn file_close;
    kwo_write_header_fn write_header;
    kwo_write_end_fn write_end;
    kwo_rect_fn rect;
    kwo_triangle_fn triangle;
    kwo_value_string_fn value_string;
    kwo_rtf_string_fn rtf_string;
    kwo_render_form_fn render_form;
};

/* Writes the sample document (tests/data/c_host_expected.txt) onto out. Adds the number of
 * results checked to *checks and returns how many differed from the expected ones, each
 * named on stderr. */
int kwo_write_sample_document(const struct kwo_exports* exports, FILE* out, int* checks);

#endif /* KWO_TEST_SAMPLE_DOCUMENT_H */
