#include "field_number.hpp"

#include "KWORenderMgmt.h"

namespace kwo {
namespace {

int32_t field_num = 0;

} // namespace

void set_field_num(int32_t n) noexcept {
    field_num = n;
}

int32_t next_field_num() noexcept {
    // Unsigned addition wraps without undefined behaviour; the conversion back is modular.
    field_num = static_cast<int32_t>(static_cast<uint32_t>(field_num) + 1u);
    return field_num;
}

} // namespace kwo

extern "C" KWO_API int KWO_CALL KWO_Render_InitFieldNum(int n) KWO_NOEXCEPT {
    kwo::set_field_num(n);
    return n;
}

extern "C" KWO_API void KWO_CALL KWO_VOXL_File_Close(void) KWO_NOEXCEPT {}
