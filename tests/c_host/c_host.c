/* A host written in C: loads the shared library by its file name, resolves every export by
 * its unmangled name and writes a small document, which must equal the expected file.
 * Usage: kwo_c_host LIBRARY EXPECTED */
#include "sample_document.h"
#include "scratch_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
/* An HMODULE from LoadLibraryA is NULL on failure, just as a dlopen handle is, so main tests both
   kinds the same way. */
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
    /* RTLD_NOW binds the library's undefined functions while loading, so an unresolved one makes
       dlopen return NULL here instead of ending the program at a later call. */
    return dlopen(path, RTLD_NOW);
}
static void* find_symbol(library_handle library, const char* name) {
    return dlsym(library, name);
}
static void close_library(library_handle library) {
    dlclose(library);
}
#endif

static int failures = 0;
static int checks = 0;

static void check(int ok, const char* what) {
    ++checks;
    if (!ok) {
        ++failures;
        fprintf(stderr, "FAILED: %s\n", what);
    }
}

/* Checks each name as it is looked up, so a library lacking two exports has both named on stderr.
   A missing one comes back as NULL and must not be called. */
static void* resolve(library_handle library, const char* name) {
    void* symbol = find_symbol(library, name);
    check(symbol != NULL, name);
    return symbol;
}

/* Reads a whole stream from its start; the caller frees the result. */
static char* read_all(FILE* f, long* size) {
    char* bytes = NULL;
    /* The size is the position at the end of the stream, and ftell gives -1 on failure. For the
       scratch file, just written to, the seeks also make reading allowed: C requires a flush or
       repositioning between output and input on one stream. */
    if (fseek(f, 0, SEEK_END) != 0 || (*size = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0) {
        return NULL;
    }
    /* The extra byte keeps the request above zero: for an empty file malloc(0) may return NULL,
       which main would take for a failed read. No terminator is stored there. */
    bytes = (char*)malloc((size_t)*size + 1);
    if (bytes && fread(bytes, 1, (size_t)*size, f) != (size_t)*size) {
        free(bytes);
        return NULL;
    }
    return bytes;
}

/* Function pointers resolved from an object pointer, as dlsym returns them. */
#define RESOLVE(member, name) ((kwo_##member##_fn)(uintptr_t)resolve(library, name))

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
        struct kwo_exports exports;
        exports.init_field_num = RESOLVE(init_field_num, "KWO_Render_InitFieldNum");
        exports.file_close = RESOLVE(file_close, "KWO_VOXL_File_Close");
        exports.write_header = RESOLVE(write_header, "KWO_WriteHeader");
        exports.write_end = RESOLVE(write_end, "KWO_WriteEnd");
        exports.rect = RESOLVE(rect, "KWO_Render_Rect");
        exports.triangle = RESOLVE(triangle, "KWO_Render_Triangle");
        exports.value_string = RESOLVE(value_string, "KWO_Render_ValueString");
        exports.rtf_string = RESOLVE(rtf_string, "KWO_Render_RTF_String");
        exports.render_form = RESOLVE(render_form, "KWO_VOXL_Render");
        /* Up to here failures counts only lookups, so stopping now keeps a NULL entry of the table
           from being called. */
        if (failures) {
            close_library(library);
            return 1;
        }

        out = kwo_open_scratch_file();
        check(out != NULL, "open a scratch file");
        if (!out) {
            return 1;
        }
        failures += kwo_write_sample_document(&exports, out, &checks);
    }

    written = read_all(out, &written_size);
    expected_file = fopen(argv[2], "rb");
    check(expected_file != NULL, "open the expected document");
    expected = expected_file ? read_all(expected_file, &expected_size) : NULL;
    /* The operands are evaluated left to right, so memcmp gets two valid buffers of equal length.
       An expected file that cannot be opened counts as two failures, the one above and this one. */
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
    /* The table's function pointers are valid only while the library is loaded, so it is released
       after the last call. */
    close_library(library);

    printf("%d passed, %d failed\n", checks - failures, failures);
    return failures ? 1 : 0;
}
