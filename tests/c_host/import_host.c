/* A host written in C that links the library through its import library (on Windows) or
 * the shared object, as hosts usually do, and hands it the host's own streams: it writes the
 * sample document into FILE, opened in binary mode, and then onto standard output switched
 * to binary mode. The checks and the document's bytes go to standard error and the two
 * outputs; run_import_host.cmake compares the outputs with the expected document.
 * Usage: kwo_import_host FILE */
#include "KWORenderMgmt.h"
#include "sample_document.h"

#include <stdio.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
    struct kwo_exports exports;
    FILE* file;
    int checks = 0;
    int failures = 0;

    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    exports.init_field_num = KWO_Render_InitFieldNum;
    exports.file_close = KWO_VOXL_File_Close;
    exports.write_header = KWO_WriteHeader;
    exports.write_end = KWO_WriteEnd;
    exports.rect = KWO_Render_Rect;
    exports.triangle = KWO_Render_Triangle;
    exports.value_string = KWO_Render_ValueString;
    exports.rtf_string = KWO_Render_RTF_String;
    exports.render_form = KWO_VOXL_Render;

    file = fopen(argv[1], "wb");
    if (!file) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    failures += kwo_write_sample_document(&exports, file, &checks);
    if (fclose(file) != 0) {
        fprintf(stderr, "cannot close %s\n", argv[1]);
        return 1;
    }

#ifdef _WIN32
    /* In text mode the host's runtime would write each line feed as CR LF. */
    if (_setmode(_fileno(stdout), _O_BINARY) == -1) {
        fprintf(stderr, "cannot switch standard output to binary mode\n");
        return 1;
    }
#endif
    failures += kwo_write_sample_document(&exports, stdout, &checks);
    if (fflush(stdout) != 0) {
        fprintf(stderr, "cannot write standard output\n");
        return 1;
    }

    fprintf(stderr, "%d passed, %d failed\n", checks - failures, failures);
    return failures ? 1 : 0;
}
