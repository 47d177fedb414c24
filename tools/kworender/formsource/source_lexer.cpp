/*
 * Turns one source line into tokens in a single left-to-right pass. split_source_line skips
 * blanks, reads a word, a quoted string or a key with its value, and then checks that the token is
 * properly ended before going on. read_quoted handles strings in both places and hands back the
 * position where scanning resumes. is_label accepts only words that this splitting leaves whole.
 */
#include "source_lexer.hpp"

#include "io/quoted_bytes.hpp"
#include "io/tool_error.hpp"

#include <algorithm>

namespace kworender::formsource {
namespace {

bool is_space(char c) {
    // Counting \r as a blank lets lines with CRLF endings split the same way as others.
    return c == ' ' || c == '\t' || c == '\r';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads the string whose opening quote is at line[pos]; returns the position after the
// closing quote.
std::size_t read_quoted(std::string_view line, std::size_t pos, std::string& bytes) {
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"') {
            return pos + 1;
        }
        if (c != '\\') {
            bytes += c;
            continue;
        }
        // A backslash as the last character leaves the loop and is reported as a missing closing
        // quote.
        if (++pos == line.size()) {
            break;
        }
        switch (line[pos]) {
        case '\\':
        case '"':
            bytes += line[pos];
            break;
        case 't':
            bytes += '\t';
            break;
        case 'n':
            bytes += '\n';
            break;
        case 'x': {
            // Exactly two digits are read, with the line end checked before each: \x417 is the
            // byte 0x41 followed by the character 7.
            const int high = pos + 1 < line.size() ? hex_digit(line[pos + 1]) : -1;
            const int low = pos + 2 < line.size() ? hex_digit(line[pos + 2]) : -1;
            if (high < 0 || low < 0) {
                throw io::FormatError("\\x needs two hex digits");
            }
            bytes += static_cast<char>(high * 16 + low);
            // Skips the two digits only; the loop's own increment then moves past the last one.
            pos += 2;
            break;
        }
        default:
            throw io::FormatError("unknown escape \\" + io::escape_bytes(line.substr(pos, 1)) +
                                  " (use \\\\, \\\", \\t, \\n or \\xHH)");
        }
    }
    throw io::FormatError("string has no closing quote");
}

} // namespace

std::vector<Token> split_source_line(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    for (;;) {
        while (pos < line.size() && is_space(line[pos])) {
            ++pos;
        }
        // A # met here, or right after a token as in 12#note, drops the rest of the line. Inside
        // quotes read_quoted consumes it as an ordinary byte.
        if (pos == line.size() || line[pos] == '#') {
            return tokens;
        }
        Token token;
        if (line[pos] == '"') {
            pos = read_quoted(line, pos, token.value);
            token.quoted = true;
        } else {
            const std::size_t start = pos;
            while (pos < line.size() && !is_space(line[pos]) && line[pos] != '=' &&
                   line[pos] != '"' && line[pos] != '#') {
                ++pos;
            }
            token.value.assign(line.substr(start, pos - start));
            if (pos < line.size() && line[pos] == '=') {
                token.key = std::move(token.value);
                token.value.clear();
                // A key at the very end of the line, or followed by a blank, gets an empty value.
                if (++pos < line.size() && line[pos] == '"') {
                    pos = read_quoted(line, pos, token.value);
                    token.quoted = true;
                } else {
                    const std::size_t value_start = pos;
                    // Unlike a bare word, a value may contain = and quotes after its first
                    // character, so a=b=c is key a with value b=c.
                    while (pos < line.size() && !is_space(line[pos]) && line[pos] != '#') {
                        ++pos;
                    }
                    token.value.assign(line.substr(value_start, pos - value_start));
                }
            }
        }
        // Tokens need a blank or a comment between them: "ab"c fails at column 5, and ab"c" at
        // column 3, where the word stopped at the quote.
        if (pos < line.size() && !is_space(line[pos]) && line[pos] != '#') {
            throw io::FormatError("unexpected " + io::quote_bytes(line.substr(pos, 1)) +
                                  " at column " + std::to_string(pos + 1));
        }
        tokens.push_back(std::move(token));
    }
}

bool is_label(std::string_view word) {
    // all_of is true for an empty word, hence the separate test. Bytes from 0x80 up fail whether
    // char is signed (below 0x20) or unsigned (above 0x7F).
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return c > 0x20 && c < 0x7F && c != '"' && c != '#' && c != '=';
    });
}

} // namespace kworender::formsource
