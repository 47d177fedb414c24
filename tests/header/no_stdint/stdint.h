/* Stands in for <stdint.h> when the header is compiled as for Visual C++ before 2010, which
 * has none: the header must not include it there. */
#error "<stdint.h> included where the compiler has none"
