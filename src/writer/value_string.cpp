// Value strings: one TEXT element whose attribute, style and offset follow the value kind.
#include "export_guard.hpp"
#include "field_number.hpp"
#include "layout_values.hpp"
#include "text_element.hpp"

#include "KWORenderMgmt.h"

#include <string_view>

namespace kwo {
namespace {

constexpr int32_t VALUE_KIND_BOLD = 266;
constexpr int32_t VALUE_KIND_SHIFTED = 0x2001010A;
constexpr std::string_view VALUE_STYLE = "10CN";
constexpr int32_t VALUE_SIZE = 8;

struct ValuePlacement {
    int32_t attribute;
    std::string_view style;
    int32_t dx;
    int32_t dy;
};

int32_t shifted_offset(uint32_t variant) {
    if (variant <= 1) {
        return 120;
    }
    if (variant == 2) {
        return 50;
    }
    if (variant <= 4) {
        return -50;
    }
    return -200;
}

ValuePlacement value_placement(int32_t kind, uint32_t variant) {
    if (kind == VALUE_KIND_BOLD) {
        return {ATTRIBUTE_BOLD, {}, 0, -60};
    }
    if (kind == VALUE_KIND_SHIFTED) {
        return {ATTRIBUTE_PLAIN, VALUE_STYLE, shifted_offset(variant), 0};
    }
    return {ATTRIBUTE_PLAIN, VALUE_STYLE, 0, 0};
}

// One value string into out. Kept out of the export's guard, so that the guard's lambda stays
// small and inline instead of storing every parameter for a call.
int render_value_string(int xml_envelope, FILE* out, int x, int y, int32_t kind, uint32_t variant,
                        const char* text, int32_t n) {
    const ValuePlacement place = value_placement(kind, variant);
    CallOutput output(out);
    emit_text_element(low16(x) + place.dx, low16(y) + place.dy, VALUE_SIZE, place.attribute, n,
                      text, place.style, xml_envelope, output);
    return 0;
}

} // namespace
} // namespace kwo

extern "C" KWO_API int KWO_CALL KWO_Render_ValueString(int xml_envelope, FILE* out, int x, int y,
                                                       int32_t kind, uint32_t variant, int,
                                                       const char* text) KWO_NOEXCEPT {
    const int32_t n = kwo::next_field_num();
    if (!out || !text || *text == '\0') {
        return 0;
    }
    return kwo::call_guarded(0, [&] {
        return kwo::render_value_string(xml_envelope, out, x, y, kind, variant, text, n);
    });
}
