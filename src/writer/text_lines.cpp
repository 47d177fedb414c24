// The part of a TEXT element's lines that is not inline: the label rule's walk, declared in
// text_lines.hpp.
#include "text_lines.hpp"

namespace kwo {

int32_t label_attribute(std::string_view text, int32_t attribute) noexcept {
    bool toggled = false;
    bool seen_digit = false;
    for (char c : text) {
        if (c == TOGGLE_MARK) {
            toggled = !toggled;
        } else if (c >= '0' && c <= '9') {
            seen_digit = true;
        } else if (!(seen_digit && c >= 'a' && c <= 'z')) {
            return attribute;
        }
    }
    if (!seen_digit) {
        return attribute;
    }
    return toggled ? ATTRIBUTE_PLAIN : ATTRIBUTE_BOLD;
}

} // namespace kwo
