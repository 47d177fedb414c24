// Lays a rich text string out into TEXT elements.
//
// Text is collected into a pending run, which is written when the line number changes, when
// a tab at the end of a block's text has split the line, and at the end of the string. An
// attribute change inside a line puts a toggle mark into the run instead of ending it.
#include "layout.hpp"

#include "code_block.hpp"

#include "writer/byte_buffer.hpp"
#include "writer/export_guard.hpp"
#include "writer/field_number.hpp"
#include "writer/parameter_values.hpp"
#include "writer/text_element.hpp"
#include "writer/text_lines.hpp"
#include "writer/word_bytes.hpp"

#include "KWORenderMgmt.h"

#include <cstring>

namespace kwo {
namespace {

constexpr int32_t ATTRIBUTE_MASK = 0x41;
constexpr int32_t DEFAULT_TAB = 720;
constexpr int32_t TAB_OVERFLOW_STEP = 200;
constexpr int32_t BASE_SHIFT = 200;

using PendingText = ByteBuffer<256>;

// Positions are formed in 32-bit arithmetic and wrap rather than overflow.
constexpr int32_t add_wrapping(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t line_height(int32_t size) {
    if (size == KWO_SIZE_SMALL) {
        return 100;
    }
    if (size == KWO_SIZE_SWITCHED || size == KWO_SIZE_NORMAL) {
        return 140;
    }
    return 200;
}

// The caller's parameters for the whole string.
struct RichTextCall {
    int xml_envelope;
    CallOutput& out;
    int32_t x;
    int32_t y;
    int32_t font;
    int32_t size;
    int32_t size_switch;
    int32_t n;
};

struct RichTextLayout {
    // A constructor rather than aggregate initialisation, which compilers tend to turn into
    // one slow fill of the whole state, pending text buffer included.
    explicit RichTextLayout(const RichTextCall& call)
        : xml_envelope(call.xml_envelope), out(call.out), x(call.x), size_switch(call.size_switch),
          n(call.n), base_y(call.y) {
        first.size = call.size;
        first.font = call.font;
        tab_stops[0] = 0;
    }

    int xml_envelope;
    CallOutput& out;
    int32_t x;
    int32_t size_switch;
    int32_t n;

    BlockValues first;
    BlockValues pending;
    BlockValues current;
    BlockValues* active = &first;

    // Left unset but for entry 0: the layout reads stops 1 to the first block's count only,
    // and the 's' code that set that count wrote them all.
    TabStops tab_stops;
    int32_t tab_offset = 0;
    int32_t tab_index = 0;
    int32_t base_y;
    int32_t advance = 0;
    bool tab_split = false;
    int32_t pending_x = 0;
    int32_t pending_y = 0;
    int32_t next_x = 0;
    int32_t next_y = 0;
    PendingText pending_text;
};

// Both writers of a run take the element's writer inline ("flatten"): it is the whole of their
// work, and a call with its eight arguments costs about one per cent of a rich text string.
[[gnu::flatten]] void write_pending_run(const RichTextLayout& state) {
    emit_text_run(state.pending_x, state.pending_y, state.pending.size, state.first.attribute,
                  state.n, state.pending_text.view(), state.xml_envelope, state.out);
}

void flush(RichTextLayout& state) {
    write_pending_run(state);
    state.next_y = add_wrapping(state.base_y, state.advance);
    state.next_x = add_wrapping(state.x, state.tab_offset);
    state.tab_split = false;
    state.first.attribute = state.pending.attribute = state.current.attribute;
    state.pending_text.clear();
}

// The size rules; returns the size that chooses the line height.
int32_t apply_size_rules(RichTextLayout& state) {
    const int32_t v = state.active->size;
    if (v == KWO_SIZE_NINE) {
        state.pending.size = state.current.size = KWO_SIZE_NORMAL;
        return KWO_SIZE_NORMAL;
    }
    if (v == KWO_SIZE_TITLE) {
        // current keeps 18 until another 'p' code, so every such block moves the base again.
        state.base_y = add_wrapping(state.base_y, BASE_SHIFT);
        return state.current.size;
    }
    if (state.first.size == KWO_SIZE_SWITCHED && state.size_switch >= KWO_SIZE_SWITCH_ON) {
        // A one-byte run pending (a mark counts) keeps the normal size.
        const int32_t size = state.pending_text.size() == 1 ? KWO_SIZE_NORMAL : KWO_SIZE_SMALL;
        state.pending.size = state.current.size = size;
        return size;
    }
    return state.current.size;
}

// What a block does to the pending run before its own text joins it.
void apply_block_to_pending_run(RichTextLayout& state, int32_t g) {
    if (state.current.line != state.pending.line) {
        state.tab_index = 0;
        state.advance = (state.current.line - state.first.line) * line_height(g);
        flush(state);
    } else if (state.tab_split) {
        flush(state);
    } else if (state.current.attribute != state.pending.attribute) {
        state.pending_text.push_back(TOGGLE_MARK);
    }
}

// After the first block its values become the current ones for the rest of the string.
void finish_first_block(RichTextLayout& state) {
    state.current.t_value = state.first.t_value;
    state.current.font = state.first.font;
    state.current.tab_count = state.first.tab_count;
    state.current.attribute = state.first.attribute;
    state.current.line = state.first.line;
    state.next_x = state.x;
    state.next_y = state.base_y;
    if (state.current.size == 0) {
        state.current.size = state.first.size;
    }
    state.active = &state.current;
}

// A tab that ends a block's text moves to the next tab stop. last_byte is the pending run's
// last byte.
void apply_trailing_tab(RichTextLayout& state, uint8_t last_byte) {
    // The byte first: it is in a register, and only a tab leads on (a run that ends in one is
    // never empty).
    if (last_byte != KWO_RT_TAB || state.pending_text.empty()) {
        return;
    }
    state.pending_text.pop_back();
    ++state.tab_index;
    // Only the first block's count bounds the stops; past the last one, every tab goes to
    // the last stop plus a step.
    if (state.tab_index <= state.first.tab_count) {
        state.tab_offset = state.tab_stops[static_cast<std::size_t>(state.tab_index)];
    } else if (state.first.tab_count != 0) {
        --state.tab_index;
        state.tab_offset =
            state.tab_stops[static_cast<std::size_t>(state.tab_index)] + TAB_OVERFLOW_STEP;
    } else {
        state.tab_offset = DEFAULT_TAB;
    }
    if (!state.pending_text.empty() && state.pending_text.back() == TOGGLE_MARK) {
        state.pending_text.pop_back();
    }
    if (!state.pending_text.empty()) {
        state.tab_split = true;
    } else {
        state.next_x = add_wrapping(state.x, state.tab_offset);
    }
}

// The offset of the first terminator in bytes, or bytes.size(). Block texts are mostly a
// few dozen bytes, for which a library call costs more than the search: eight bytes are
// tested at a time while eight are left, the rest one by one.
std::size_t terminator_offset(std::span<const uint8_t> bytes) {
    static_assert(BLOCK_TERMINATOR == 0, "the word test looks for a zero byte");
    constexpr uint64_t ONES = 0x0101010101010101u;
    constexpr uint64_t HIGHS = 0x8080808080808080u;
    std::size_t at = 0;
    for (; bytes.size() - at >= 8; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + at, 8);
        const uint64_t zeros = (word - ONES) & ~word & HIGHS;
        if (zeros != 0) {
            // The first flagged byte is the first zero, or on a big-endian machine may come
            // just before it: the byte loop below finds the zero from there.
            at += static_cast<std::size_t>(first_flagged_byte(zeros));
            break;
        }
    }
    while (at < bytes.size() && bytes[at] != BLOCK_TERMINATOR) {
        ++at;
    }
    return at;
}

// Appends text to the run; up to 16 bytes by two copies of fixed size that may overlap, up to
// SHORT_COPY by copies of 16 bytes, the last of which may overlap the one before (the last
// block of every string comes here, too near the end for the search that copies as it
// goes), longer text by memcpy. All but memcpy compile to plain moves.
constexpr std::size_t SHORT_COPY = 64;
void copy_text(PendingText& run, std::span<const uint8_t> text) {
    const auto* from = reinterpret_cast<const char*>(text.data());
    const std::size_t size = text.size();
    char* at = run.room(size);
    if (size >= 8 && size <= 16) {
        std::memcpy(at, from, 8);
        std::memcpy(at + size - 8, from + size - 8, 8);
    } else if (size >= 4 && size < 8) {
        std::memcpy(at, from, 4);
        std::memcpy(at + size - 4, from + size - 4, 4);
    } else if (size > 0 && size < 4) {
        at[0] = from[0];
        at[size / 2] = from[size / 2];
        at[size - 1] = from[size - 1];
    } else if (size > 16 && size <= SHORT_COPY) {
        for (std::size_t k = 0; k + 16 < size; k += 16) {
            std::memcpy(at + k, from + k, 16);
        }
        std::memcpy(at + size - 16, from + size - 16, 16);
    } else if (size > SHORT_COPY) {
        std::memcpy(at, from, size);
    }
    run.commit(at + size);
}

struct BlockText {
    std::size_t next;  // the position after the terminator
    uint8_t last_byte; // the pending run's last byte now, 0 when the run is empty
};

// A text of fewer than SHORT_TEXT bytes, with SHORT_TEXT bytes of the stream from pos on, is
// searched and copied in one pass, eight bytes at a time: the usual block.
constexpr std::size_t SHORT_TEXT = 64;

// Appends the block's text, from pos up to its terminator or the end of the stream. The run's
// last byte is read from the stream when the block added any: the run was just copied, and
// reading the copy back would wait for the copy's stores.

BlockText append_block_text(RichTextLayout& state, std::span<const uint8_t> stream,
                            std::size_t pos) {
    const auto rest = stream.subspan(pos);
    if (rest.size() >= SHORT_TEXT) {
        constexpr uint64_t ONES = 0x0101010101010101u;
        constexpr uint64_t HIGHS = 0x8080808080808080u;
        // The words are stored before they are tested: the bytes past the terminator are
        // left beyond the run's end, which commit sets.
        char* at = state.pending_text.room(SHORT_TEXT);
        for (std::size_t k = 0; k < SHORT_TEXT; k += 8) {
            uint64_t word = 0;
            std::memcpy(&word, rest.data() + k, 8);
            std::memcpy(at + k, &word, 8);
            const uint64_t zeros = (word - ONES) & ~word & HIGHS;
            if (zeros != 0) {
                // The first flagged byte is the first zero, or on a big-endian machine may
                // come just before it.
                std::size_t length = k + static_cast<std::size_t>(first_flagged_byte(zeros));
                while (rest[length] != BLOCK_TERMINATOR) {
                    ++length;
                }
                state.pending_text.commit(at + length);
                const uint8_t last_byte = length != 0 ? rest[length - 1]
                                          : state.pending_text.empty()
                                              ? uint8_t{0}
                                              : static_cast<uint8_t>(state.pending_text.back());
                return {pos + length + 1, last_byte};
            }
        }
    }
    const std::size_t length = terminator_offset(rest);
    const bool terminated = length < rest.size();
    copy_text(state.pending_text, rest.first(length));
    const uint8_t last_byte = length != 0 ? rest[length - 1]
                              : state.pending_text.empty()
                                  ? uint8_t{0}
                                  : static_cast<uint8_t>(state.pending_text.back());
    return {terminated ? pos + length + 1 : stream.size(), last_byte};
}

void lay_out(RichTextLayout& state, std::span<const uint8_t> stream) {
    std::size_t pos = 0;
    bool first_block = true;
    while (pos < stream.size() && stream[pos] == BLOCK_DELIMITER) {
        pos = parse_code_block(stream, pos, *state.active, state.tab_stops);
        state.active->attribute &= ATTRIBUTE_MASK;
        const int32_t g = apply_size_rules(state);
        apply_block_to_pending_run(state, g);
        const BlockText text = append_block_text(state, stream, pos);
        pos = text.next;
        if (first_block) {
            finish_first_block(state);
            first_block = false;
        }
        state.pending.line = state.current.line;
        state.pending.attribute = state.current.attribute;
        state.pending.size = state.current.size;
        state.pending_x = state.next_x;
        state.pending_y = state.next_y;
        apply_trailing_tab(state, text.last_byte);
    }
    if (!state.pending_text.empty()) {
        write_pending_run(state);
    }
}

// The size code and layout y of the run of a string that is one block, as the size rules
// give them to a first block: 9 is written as 8, 18 moves the base down, a switched 7 is 6.
struct SingleRunSize {
    int32_t size;
    int32_t y;
};
SingleRunSize single_run_size(const RichTextCall& call, int32_t size) {
    if (size == KWO_SIZE_NINE) {
        return {KWO_SIZE_NORMAL, call.y};
    }
    if (size == KWO_SIZE_TITLE) {
        return {size, add_wrapping(call.y, BASE_SHIFT)};
    }
    if (size == KWO_SIZE_SWITCHED && call.size_switch >= KWO_SIZE_SWITCH_ON) {
        return {KWO_SIZE_SMALL, call.y};
    }
    return {size, call.y};
}

// A string of one short block whose text ends in no tab has one run, at the string's
// position: written here straight from the string, with no layout state and no copy of the
// text. False, with nothing written, for any other string.
[[gnu::flatten]] bool wrote_single_run(const RichTextCall& call, std::span<const uint8_t> stream) {
    if (stream[0] != BLOCK_DELIMITER) {
        return false;
    }
    BlockValues values;
    values.size = call.size;
    values.font = call.font;
    TabStops tab_stops;
    tab_stops[0] = 0;
    const auto rest = stream.subspan(parse_code_block(stream, 0, values, tab_stops));
    if (rest.size() >= SHORT_TEXT) {
        return false;
    }
    const std::size_t size = terminator_offset(rest);
    const bool more_blocks = size + 1 < rest.size() && rest[size + 1] == BLOCK_DELIMITER;
    if (more_blocks || (size != 0 && rest[size - 1] == KWO_RT_TAB)) {
        return false;
    }
    const SingleRunSize run = single_run_size(call, values.size);
    emit_text_run(call.x, run.y, run.size, values.attribute & ATTRIBUTE_MASK, call.n,
                  {reinterpret_cast<const char*>(rest.data()), size}, call.xml_envelope, call.out);
    return true;
}

} // namespace

void render_rich_text(int xml_envelope, CallOutput& out, int length, int x, int y, int font,
                      int size, int size_switch, const char* text, RichTextShape shape) {
    const int32_t n = next_field_num();
    if (!text || length <= 0) {
        return;
    }
    const RichTextCall call{
        .xml_envelope = xml_envelope,
        .out = out,
        .x = low16(x),
        .y = low16(y),
        .font = low16(font),
        .size = low16(size),
        .size_switch = low16(size_switch),
        .n = n,
    };
    const std::span<const uint8_t> stream(reinterpret_cast<const uint8_t*>(text),
                                          static_cast<std::size_t>(length));
    if (shape == RichTextShape::mostly_one_block && wrote_single_run(call, stream)) {
        return;
    }
    RichTextLayout layout(call);
    lay_out(layout, stream);
}

namespace {

// A whole rich text call into out. Kept out of the export's guard, so that the guard's lambda
// stays small and inline instead of storing every parameter for a call.
int render_rich_text_call(int xml_envelope, FILE* out, int length, int x, int y, int font, int size,
                          int size_switch, const char* text) {
    CallOutput output(out);
    render_rich_text(xml_envelope, output, length, x, y, font, size, size_switch, text);
    return 0;
}

} // namespace
} // namespace kwo

extern "C" KWO_API int KWO_CALL KWO_Render_RTF_String(int xml_envelope, FILE* out, int length,
                                                      int x, int y, int, int, int font, int size,
                                                      int size_switch, int,
                                                      const char* text) KWO_NOEXCEPT {
    if (!out) {
        kwo::next_field_num();
        return 0;
    }
    return kwo::call_guarded(0, [&] {
        return kwo::render_rich_text_call(xml_envelope, out, length, x, y, font, size, size_switch,
                                          text);
    });
}
