#include "hidden_guids.hpp"

#include <algorithm>

namespace kworender::document {
namespace {

constexpr std::string_view GUID_TAG_END = "guid>";
constexpr std::string_view HIDDEN = "{...}";

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where "guid>" starts at or after from, in any case; npos when it does not.
std::size_t find_tag_end(std::string_view line, std::size_t from) {
    const auto found = std::search(line.begin() + static_cast<std::ptrdiff_t>(from), line.end(),
                                   GUID_TAG_END.begin(), GUID_TAG_END.end(),
                                   [](char a, char b) { return lower(a) == b; });
    return found == line.end() ? std::string_view::npos
                               : static_cast<std::size_t>(found - line.begin());
}

// The name that "guid>" ends is that of an opening tag: from the nearest '<' before it, not
// "</", to this '>' with no other '>' between.
bool opens(std::string_view line, std::size_t tag_end) {
    const std::size_t open = line.rfind('<', tag_end);
    return open != std::string_view::npos && line[open + 1] != '/' &&
           line.find('>', open) == tag_end + GUID_TAG_END.size() - 1;
}

// The length of the well-formed tag at the start of rest, "<name>" or "</name>" with a name
// of letters; 0 when rest does not start with one.
std::size_t tag_length(std::string_view rest) {
    if (!rest.starts_with('<')) {
        return 0;
    }
    const std::size_t name = rest.starts_with("</") ? 2 : 1;
    std::size_t at = name;
    while (at < rest.size() && lower(rest[at]) >= 'a' && lower(rest[at]) <= 'z') {
        ++at;
    }
    return at > name && at < rest.size() && rest[at] == '>' ? at + 1 : 0;
}

bool is_space(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::string with_text_hidden(std::string_view line) {
    std::string shown;
    bool hiding = false; // a {...} stands for the bytes since the last tag or space
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t tag = tag_length(line.substr(at));
        if (tag > 0 || is_space(line[at])) {
            const std::size_t length = tag > 0 ? tag : 1;
            shown.append(line.substr(at, length));
            at += length;
            hiding = false;
            continue;
        }
        if (!hiding) {
            shown.append(HIDDEN);
            hiding = true;
        }
        ++at;
    }
    return shown;
}

std::string with_guids_hidden(std::string_view line) {
    std::string shown;
    std::size_t from = 0;
    for (std::size_t at; (at = find_tag_end(line, from)) != std::string_view::npos;) {
        const std::size_t value = at + GUID_TAG_END.size();
        if (!opens(line, at)) {
            shown.append(line.substr(from, value - from));
            from = value;
            continue;
        }
        const std::size_t close = std::min(line.find("</", value), line.size());
        shown.append(line.substr(from, value - from));
        shown.append(HIDDEN);
        from = close;
    }
    shown.append(line.substr(from));
    return shown;
}

} // namespace kworender::document
