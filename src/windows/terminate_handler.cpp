// Linked into the MinGW DLL only. libstdc++'s default terminate handler prints the uncaught
// exception's demangled type, and its demangler brings in MinGW's own printf, which imports
// the runtime's wide-character conversions (mbrtowc, wcrtomb): functions whose mbstate_t is
// 4 bytes in msvcrt's headers and 8 in the UCRT's. No exception ever leaves an export, so
// the library never terminates through that handler; this definition takes its place and
// keeps the demangler, and those imports, out of the DLL.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    std::abort();
}

} // namespace __gnu_cxx
