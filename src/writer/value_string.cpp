// Value strings: one TEXT element whose attribute, style and offset follow the value kind.
#include "export_guard.hpp"
#include "field_number.hpp"
#include "parameter_values.hpp"
#include "text_element.hpp"
#include "text_lines.hpp"

#include "KWORenderMgmt.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace kwo {
namespace {

constexpr std::string_view VALUE_STYLE = "10CN";
constexpr int32_t VALUE_SIZE = 8;

// The style line as both forms write it: no byte of the name is one that either changes.
constexpr std::string_view VALUE_STYLE_LINE = ".S 10CN\n";
static_assert(VALUE_STYLE_LINE.substr(3, VALUE_STYLE.size()) == VALUE_STYLE);
constexpr bool written_as_it_is(std::string_view name) {
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const Escaped& escaped = CALLER_XML.bytes[byte];
        if (CALLER_PLAIN.bytes[byte] != c || escaped.size != 1 || escaped.bytes[0] != c) {
            return false;
        }
    }
    return true;
}
static_assert(written_as_it_is(VALUE_STYLE));

// Values of up to this many bytes are written plain from a small array on the stack, with no
// call output: most values are a few dozen bytes.
constexpr std::size_t SHORT_VALUE_SIZE = 240;

// The offset of KWO_VALUE_SHIFTED by variant, the last for every variant from
// KWO_SHIFT_LEFT_200 on. Looked up: variants come in any order, and jumps on them would be
// mispredicted.
constexpr uint32_t LAST_VARIANT = KWO_SHIFT_LEFT_200;
constexpr int32_t SHIFTED_OFFSETS[LAST_VARIANT + 1] = {120, 120, 50, -50, -50, -200};
static_assert(SHIFTED_OFFSETS[KWO_SHIFT_RIGHT_120] == 120 &&
              SHIFTED_OFFSETS[KWO_SHIFT_RIGHT_50] == 50 &&
              SHIFTED_OFFSETS[KWO_SHIFT_LEFT_50] == -50 &&
              SHIFTED_OFFSETS[KWO_SHIFT_LEFT_200] == -200);

int32_t shifted_offset(uint32_t variant) {
    return SHIFTED_OFFSETS[std::min(variant, LAST_VARIANT)];
}

// Where and how a value is written: at the host's position, moved as its kind says.
struct ValuePlacement {
    int32_t x;
    int32_t y;
    int32_t attribute;
    bool styled; // with VALUE_STYLE
};

ValuePlacement value_placement(int x, int y, int32_t kind, uint32_t variant) {
    if (kind == KWO_VALUE_BOLD) {
        return {low16(x), low16(y) - 60, ATTRIBUTE_BOLD, false};
    }
    if (kind == KWO_VALUE_SHIFTED) {
        return {low16(x) + shifted_offset(variant), low16(y), ATTRIBUTE_PLAIN, true};
    }
    return {low16(x), low16(y), ATTRIBUTE_PLAIN, true};
}

// A value through the call's output: in the envelope, or a long one.
[[gnu::noinline]] void render_value_through_output(int xml_envelope, FILE* out, int x, int y,
                                                   int32_t kind, uint32_t variant,
                                                   std::string_view value, int32_t n) {
    const ValuePlacement place = value_placement(x, y, kind, variant);
    CallOutput output(out);
    emit_text_element(place.x, place.y, VALUE_SIZE, place.attribute, n, value,
                      place.styled ? VALUE_STYLE : std::string_view{}, xml_envelope, output);
}

// One value string into out, in one fwrite. Kept out of the export's guard, so that the guard's
// lambda stays small and inline instead of storing every parameter for a call.
int render_value_string(int xml_envelope, FILE* out, int x, int y, int32_t kind, uint32_t variant,
                        const char* text, int32_t n) {
    const std::string_view value = text;
    if (envelope_on(xml_envelope) || value.size() > SHORT_VALUE_SIZE) {
        render_value_through_output(xml_envelope, out, x, y, kind, variant, value, n);
        return 0;
    }
    // Worked out after the length, so that less is kept across the call that finds it.
    const ValuePlacement place = value_placement(x, y, kind, variant);
    int32_t attribute = place.attribute;
    if (!text_run_attribute(value, attribute)) {
        return 0;
    }
    char bytes[MAX_TEXT_HEAD_SIZE + plain_text_lines_size(VALUE_STYLE.size(), SHORT_VALUE_SIZE)];
    // Line by line: a head written a word at a time, then read back at once by the fwrite,
    // measured slower here, though it takes fewer instructions.
    char* at = put_text_head_by_lines(bytes, place.x, place.y, VALUE_SIZE, attribute, n);
    // The style line is stored either way and kept only when the kind has a style.
    std::copy(VALUE_STYLE_LINE.begin(), VALUE_STYLE_LINE.end(), at);
    at += place.styled ? VALUE_STYLE_LINE.size() : 0;
    at = put_text_line(at, 'E', value, TEXT_PLAIN);
    std::fwrite(bytes, 1, static_cast<std::size_t>(at - bytes), out);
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
