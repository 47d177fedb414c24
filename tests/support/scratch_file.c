/* Scratch files: tmpfile(), except on Windows, where the C runtime's tmpfile() does not serve
 * tests. msvcrt.dll creates the file in the root of the current drive, which a user without
 * administrator rights may not write, and Wine's picks a free name and creates the file only
 * later, so test programs started together can pick the same name. */
#include "scratch_file.h"

#ifdef _WIN32
#include <windows.h>

FILE* KWO_CALL kwo_open_scratch_file(void) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    FILE* file = NULL;
    /* GetTempFileNameW creates the file, so no other program can get the same name. */
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"kwo", 0, path) == 0) {
        return NULL;
    }
    /* D: removed when closed, as tmpfile() does. */
    file = _wfopen(path, L"w+bD");
    if (!file) {
        DeleteFileW(path);
    }
    return file;
}
#else
FILE* KWO_CALL kwo_open_scratch_file(void) {
    return tmpfile();
}
#endif
