/* The value string call of the Python package's benchmark, made from C: N calls into a file
 * opened with fopen, timed as a whole; prints the nanoseconds per call.
 *   kwo_value_call_c PATH N */
#define _POSIX_C_SOURCE 199309L /* clock_gettime */
#include "KWORenderMgmt.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
    FILE* out;
    long calls;
    long i;
    struct timespec start;
    struct timespec stop;
    double elapsed;
    if (argc != 3 || (calls = strtol(argv[2], NULL, 10)) <= 0) {
        fputs("usage: kwo_value_call_c PATH N\n", stderr);
        return 2;
    }
    out = fopen(argv[1], "wb");
    if (out == NULL) {
        perror(argv[1]);
        return 1;
    }
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (i = 0; i < calls; ++i) {
        KWO_Render_ValueString(KWO_PLAIN, out, 8700, 2400, KWO_VALUE_PLAIN, 0, 0, "48,250");
    }
    clock_gettime(CLOCK_MONOTONIC, &stop);
    elapsed = (double)(stop.tv_sec - start.tv_sec) * 1e9 + (double)(stop.tv_nsec - start.tv_nsec);
    printf("%.1f ns a call\n", elapsed / (double)calls);
    return fclose(out) == 0 ? 0 : 1;
}
