// Build sources split into lines of tokens: bare words, key=value pairs, and quoted byte
// strings on their own or as a value. A # outside quotes starts a comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kworender::formsource {

struct Token {
    std::string key;   // empty for a bare word or a lone quoted string
    std::string value; // the bytes of a quoted string after its escapes are read
    bool quoted = false;
};

// The tokens of one line; throws FormatError for an unterminated string or a bad escape.
std::vector<Token> split_source_line(std::string_view line);

// A word that can name a form in a source: printable ASCII without spaces, quotes, # or =.
bool is_label(std::string_view word);

} // namespace kworender::formsource
