/* The entry point of a host linked by lld-link with no Visual C++ startup code: it asks the
 * C runtime DLL the host imports (msvcrt.dll, or ucrtbase.dll when _UCRT is defined) for the
 * command line's arguments and calls main. Declared __cdecl, so that a host built with
 * another default calling convention links it by its plain name. */
int main(int argc, char** argv);

#ifdef _UCRT
__declspec(dllimport) int __cdecl _configure_narrow_argv(int mode);
__declspec(dllimport) int* __cdecl __p___argc(void);
__declspec(dllimport) char*** __cdecl __p___argv(void);

int __cdecl kwo_entry(void) {
    /* 1: the arguments as given, without wildcard expansion. */
    if (_configure_narrow_argv(1) != 0) {
        return 3;
    }
    return main(*__p___argc(), *__p___argv());
}
#else
struct kwo_startup_info {
    int new_mode;
};
__declspec(dllimport) int __cdecl __getmainargs(int* argc, char*** argv, char*** environment,
                                                int expand_wildcards,
                                                struct kwo_startup_info* info);

int __cdecl kwo_entry(void) {
    int argc;
    char** argv;
    char** environment;
    struct kwo_startup_info info = {0};
    if (__getmainargs(&argc, &argv, &environment, 0, &info) != 0) {
        return 3;
    }
    return main(argc, argv);
}
#endif
