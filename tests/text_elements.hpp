// Test helper: the TEXT elements of a written document, parsed into plain values.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace kwo_test {

// One parsed element. The field number stays a string so that its leading zeros count in a
// comparison: "0001" is not "1".
struct Text {
    int x = 0;
    int y = 0;
    int h = 0;
    int b = 0;
    std::string n;
    std::string content;

    bool operator==(const Text&) const = default;
};

// Lets a failed comparison print readable values. Bytes outside printable ASCII appear as two hex
// digits, so 0x9B is shown as \x9B.
inline std::ostream& operator<<(std::ostream& os, const Text& t) {
    os << "{X " << t.x << " Y " << t.y << " H " << t.h << " B " << t.b << " N " << t.n << " E \"";
    for (char byte : t.content) {
        // Where char is signed, a byte such as 0x9B is negative, and the range test and the table
        // index below would both go wrong.
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 0x20 && c < 0x7F) {
            os << byte;
        } else {
            static const char* hex = "0123456789ABCDEF";
            os << "\\x" << hex[c >> 4] << hex[c & 15];
        }
    }
    return os << "\"}";
}

// Every TEXT element of a document, in order. Lines other than TEXT blocks are skipped.
inline std::vector<Text> text_elements(const std::string& document) {
    std::vector<Text> texts;
    std::istringstream in(document);
    std::string line;
    Text* current = nullptr;
    while (std::getline(in, line)) {
        if (line == "TEXT") {
            texts.emplace_back();
            // Points into the vector, which may move its elements when it grows; it is set again
            // after each emplace_back, so a stale pointer is never used.
            current = &texts.back();
        } else if (current && line.size() >= 3 && line[0] == '.' && line[2] == ' ') {
            // Skips the dot, the letter and the space: ".X 308" leaves "308". A number field
            // without a number makes std::stoi throw.
            const std::string value = line.substr(3);
            switch (line[1]) {
            case 'X':
                current->x = std::stoi(value);
                break;
            case 'Y':
                current->y = std::stoi(value);
                break;
            case 'H':
                current->h = std::stoi(value);
                break;
            case 'B':
                current->b = std::stoi(value);
                break;
            case 'N':
                current->n = value;
                break;
            case 'E':
                current->content = value;
                // The content line ends the block, so dotted lines after it are ignored until the
                // next TEXT.
                current = nullptr;
                break;
            // Other dotted lines, such as .A and .S, are passed over and leave the block open.
            default:
                break;
            }
        } else {
            current = nullptr;
        }
    }
    return texts;
}

} // namespace kwo_test
