/*
 * Defines the element counter and lets the host set it.
 */
#include "field_number.hpp"

#include "KWORenderMgmt.h"

namespace kwo {

int32_t field_num = 0;

} // namespace kwo

extern "C" KWO_API int KWO_CALL KWO_Render_InitFieldNum(int n) KWO_NOEXCEPT {
    // All 32 bits count, so after 65536 comes 65537.
    kwo::set_field_num(n);
    return n;
}

extern "C" KWO_API void KWO_CALL KWO_VOXL_File_Close(void) KWO_NOEXCEPT {}
