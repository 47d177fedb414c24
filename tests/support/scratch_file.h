/* A scratch stream that tests hand to the library and read back afterwards. */
#ifndef KWO_TEST_SCRATCH_FILE_H
#define KWO_TEST_SCRATCH_FILE_H

#include "KWORenderMgmt.h" /* KWO_CALL: a host whose default convention is stdcall calls it too */

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a new empty temporary file for binary reading and writing, removed when it is closed;
 * returns NULL on failure. */
FILE* KWO_CALL kwo_open_scratch_file(void);

#ifdef __cplusplus
}
#endif

#endif /* KWO_TEST_SCRATCH_FILE_H */
