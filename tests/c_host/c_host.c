/* A host written in C: loads the shared library by its file name, resolves every export by
 * its unmangled name and writes a small document, which must equal the expected file.
 * Usage: kwo_c_host LIBRARY EXPECTED */
#include "KWORenderMgmt.h"
#include "scratch_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
typedef HMODULE library_handle;
static library_handle open_library(const char* path) {
    return LoadLibraryA(path);
}
static void* find_symbol(library_handle library, const char* name) {
    /* The cast goes through an integer, since ISO C has no function-to-object conversion. */
    return (void*)(uintptr_t)GetProcAddress(library, name);
}
static void close_library(library_handle library) {
    FreeLibrary(library);
}
#else
#include <dlfcn.h>
typedef void* library_handle;
static library_handle open_library(const char* path) {
    return dlopen(path, RTLD_NOW);
}
static void* find_symbol(library_handle library, const char* name) {
    return dlsym(library, name);
}
static void close_library(library_handle library) {
    dlclose(library);
}
#endif

typedef int (*init_field_num_fn)(int);
typedef void (*file_close_fn)(void);
typedef int (*write_header_fn)(int, FILE*, int, const char*, const char*, const char*, const char*);
typedef int (*write_end_fn)(int, FILE*);
typedef int (*rect_fn)(FILE*, int, int, int, int, int, int, int, int32_t, int, uint32_t);
typedef int (*triangle_fn)(FILE*, int, int, int, int, int, int, int32_t, int, int32_t);
typedef int (*value_string_fn)(int, FILE*, int, int, int32_t, uint32_t, int, const char*);
typedef int (*rtf_string_fn)(int, FILE*, int, int, int, int, int, int, int, int, int, const char*);
typedef int (*render_form_fn)(int, FILE*, int, const char*, const char*);

static int failures = 0;
static int checks = 0;

static void check(int ok, const char* what) {
    ++checks;
    if (!ok) {
        ++failures;
        fprintf(stderr, "FAILED: %s\n", what);
    }
}

static void* resolve(library_handle library, const char* name) {
    void* symbol = find_symbol(library, name);
    check(symbol != NULL, name);
    return symbol;
}

/* Reads a whole stream from its start; the caller frees the result. */
static char* read_all(FILE* f, long* size) {
    char* bytes = NULL;
    if (fseek(f, 0, SEEK_END) != 0 || (*size = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0) {
        return NULL;
    }
    bytes = (char*)malloc((size_t)*size + 1);
    if (bytes && fread(bytes, 1, (size_t)*size, f) != (size_t)*size) {
        free(bytes);
        return NULL;
    }
    return bytes;
}

/* Function pointers resolved from an object pointer, as dlsym returns them. */
#define RESOLVE(type, name) ((type)(uintptr_t)resolve(library, name))

int main(int argc, char** argv) {
    library_handle library;
    FILE* out;
    FILE* expected_file;
    char* written;
    char* expected;
    long written_size = 0;
    long expected_size = 0;

    if (argc != 3) {
        fprintf(stderr, "usage: %s LIBRARY EXPECTED\n", argv[0]);
        return 2;
    }
    library = open_library(argv[1]);
    if (!library) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    {
        init_field_num_fn init_field_num = RESOLVE(init_field_num_fn, "KWO_Render_InitFieldNum");
        file_close_fn file_close = RESOLVE(file_close_fn, "KWO_VOXL_File_Close");
        write_header_fn write_header = RESOLVE(write_header_fn, "KWO_WriteHeader");
        write_end_fn write_end = RESOLVE(write_end_fn, "KWO_WriteEnd");
        rect_fn rect = RESOLVE(rect_fn, "KWO_Render_Rect");
        triangle_fn triangle = RESOLVE(triangle_fn, "KWO_Render_Triangle");
        value_string_fn value_string = RESOLVE(value_string_fn, "KWO_Render_ValueString");
        rtf_string_fn rtf_string = RESOLVE(rtf_string_fn, "KWO_Render_RTF_String");
        render_form_fn render_form = RESOLVE(render_form_fn, "KWO_VOXL_Render");
        /* Two lines of rich text: codes a 0x40 and l 1, then l 2. */
        static const char rich_text[] = "\x0C"
                                        "a\x40l\x01"
                                        "\x0C"
                                        "First\0"
                                        "\x0C"
                                        "l\x02"
                                        "\x0C"
                                        "Second";
        if (failures) {
            close_library(library);
            return 1;
        }

        out = kwo_open_scratch_file();
        check(out != NULL, "open a scratch file");
        if (!out) {
            return 1;
        }
        check(write_header(1, out, 1, "C host", "EN", "{user}", "{password}") == 5,
              "KWO_WriteHeader returns 5");
        check(init_field_num(10) == 10, "KWO_Render_InitFieldNum returns its argument");
        check(rect(out, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0xA0A0A0) == 0, "KWO_Render_Rect");
        check(triangle(out, 100, 200, 0, 401, 3, 0, 0, 0, 0) == 0, "KWO_Render_Triangle");
        check(value_string(1, out, 400, 800, 0x2001010A, 2, 0, "A, B & C") == 0,
              "KWO_Render_ValueString");
        check(rtf_string(1, out, (int)sizeof rich_text, 1000, 2000, 0, 0, 0, 8, 0, 0, rich_text) ==
                  0,
              "KWO_Render_RTF_String");
        check(render_form(1, out, 2, "no-such-dir/missing.vxo", "FORMA") == 1,
              "KWO_VOXL_Render returns 1 for a missing form file");
        file_close();
        check(write_end(1, out) == 20, "KWO_WriteEnd returns 20");
    }

    written = read_all(out, &written_size);
    expected_file = fopen(argv[2], "rb");
    check(expected_file != NULL, "open the expected document");
    expected = expected_file ? read_all(expected_file, &expected_size) : NULL;
    check(written != NULL && expected != NULL && written_size == expected_size &&
              memcmp(written, expected, (size_t)written_size) == 0,
          "the document equals the expected one");
    if (written && failures) {
        fwrite(written, 1, (size_t)written_size, stderr);
    }
    free(written);
    free(expected);
    if (expected_file) {
        fclose(expected_file);
    }
    fclose(out);
    close_library(library);

    printf("%d passed, %d failed\n", checks - failures, failures);
    return failures ? 1 : 0;
}
