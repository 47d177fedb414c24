// Fuzz target: arbitrary bytes as a rich text string through KWO_Render_RTF_String.
//
// Input: length (i32), x, y, font, size, size_switch (i16 each), options (bit 0 envelope mode,
// bit 1 start the field number at INT32_MAX so the call takes INT32_MIN), then the text. The
// library may read length bytes, so it gets exactly that many, in an allocation of that size:
// the input's text cut to length, or repeated until it fills length.
#include "document_contract.hpp"
#include "fuzz_input.hpp"

#include "KWORenderMgmt.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

using namespace kwo_fuzz;

// Longer lengths only repeat the text more often; this keeps one run in microseconds.
constexpr int32_t MAX_LENGTH = 4096;

struct Call {
    int length;
    int x;
    int y;
    int font;
    int size;
    int size_switch;
    bool envelope;
    int32_t start;
    std::span<const uint8_t> text;
};

Call read_call(std::span<const uint8_t> data) {
    FuzzInput in(data);
    Call call{};
    call.length = in.i32();
    if (call.length > MAX_LENGTH) {
        call.length %= MAX_LENGTH + 1;
    }
    call.x = in.i16();
    call.y = in.i16();
    call.font = in.i16();
    call.size = in.i16();
    call.size_switch = in.i16();
    const uint8_t options = in.u8();
    call.envelope = (options & 1) != 0;
    call.start = (options & 2) != 0 ? INT32_MAX : 0;
    call.text = in.rest();
    return call;
}

// The bytes the library may read: exactly length of them, nothing after.
std::unique_ptr<char[]> exact_text(const Call& call) {
    const auto length = static_cast<std::size_t>(call.length > 0 ? call.length : 0);
    auto bytes = std::make_unique<char[]>(length);
    for (std::size_t at = 0; at < length && !call.text.empty(); ++at) {
        bytes[at] = static_cast<char>(call.text[at % call.text.size()]);
    }
    return bytes;
}

int32_t after(int32_t n, int32_t steps) {
    return static_cast<int32_t>(static_cast<uint32_t>(n) + static_cast<uint32_t>(steps));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Call call = read_call({data, size});
    const std::unique_ptr<char[]> text = exact_text(call);

    CapturedStream capture;
    KWO_Render_InitFieldNum(call.start);
    const int result = KWO_Render_RTF_String(call.envelope ? 1 : 0, capture.out(), call.length,
                                             call.x, call.y, 0x1111, 0x2222, call.font, call.size,
                                             call.size_switch, 0x3333, text.get());
    require(result == 0, "KWO_Render_RTF_String to return 0");
    // A rectangle after it must take the next number: the call took exactly one.
    KWO_Render_Rect(capture.out(), 100, 200, 500, 600, 0, 0, 10, 0, 0, 0);

    std::vector<Element> elements = read_elements(capture.text(), call.envelope);
    require(!elements.empty() && elements.back().keyword == "BOX", "the probe BOX last");
    require(elements.back().field_number() == after(call.start, 2),
            "the call to take exactly one field number");
    elements.pop_back();

    // Every text byte is written at most once: runs never repeat or invent text. Escaping
    // makes at most six bytes of one ("&quot;"), and each block adds at most one mark in
    // place of its two delimiters.
    std::size_t content = 0;
    for (const Element& element : elements) {
        require(element.keyword == "TEXT", "only TEXT elements from rich text", element.keyword);
        require(element.field_number() == after(call.start, 1),
                "every TEXT of one call to carry the call's number");
        content += element.value('E').size();
    }
    const std::size_t length = static_cast<std::size_t>(call.length > 0 ? call.length : 0);
    require(content <= (call.envelope ? 6 : 1) * length, "no more content than text bytes");
    return 0;
}
