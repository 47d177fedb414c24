// What every fuzz target checks of the text the library wrote, whatever the input: only whole
// element blocks of known keyword and property lines, each value in the form its key takes.
// A violation aborts, so that libFuzzer keeps the input that caused it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kwo_fuzz {

// Reports the broken rule (and the offending bytes, escaped) on stderr and aborts.
[[noreturn]] void contract_violated(std::string_view rule, std::string_view detail = {});

inline void require(bool holds, std::string_view rule, std::string_view detail = {}) {
    if (!holds) {
        contract_violated(rule, detail);
    }
}

struct Property {
    char key;
    std::string_view value;
};

// One block: its keyword line and its property lines, in order.
struct Element {
    std::string_view keyword;
    std::vector<Property> properties;

    // The value of the first property with this key; the key must be there.
    std::string_view value(char key) const;
    // That value as the number it spells.
    int32_t number(char key) const;
    int32_t field_number() const { return number('N'); }
};

// Splits what the element writers and the PAGE block wrote into blocks, and checks that the
// text is a sequence of whole PAGE, BOX, LINE, ARROW and TEXT blocks: every line ends in a
// line feed and is a keyword line or a ".K value" line, each block has exactly its keys in
// order, numbers are written as the document writes them, and TEXT content is safe for the
// mode (escaped for XML in envelope mode, no comma in plain mode).
std::vector<Element> read_elements(std::string_view document, bool envelope);

// The output of one call, captured in memory.
class CapturedStream {
  public:
    CapturedStream();
    ~CapturedStream();
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* out() const { return stream_; }
    // Everything written so far.
    std::string_view text();

  private:
    std::FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace kwo_fuzz
