#include "writer/block_writer.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

std::string printf_line(char key, int value, int min_digits) {
    char line[32];
    std::snprintf(line, sizeof line, ".%c %0*d\n", key, min_digits, value);
    return line;
}

TEST(BlockWriter, NumberLinesAsPrintfWritesThem) {
    // Both sides of every digit count, of the short paths' limits, and of the sign; the
    // field numbers of large pages with zeros within their last four digits.
    const int values[] = {0,        1,        9,         10,      99,      100,        999,
                          1000,     9999,     10000,     10009,   12345,   99999,      100000,
                          99990001, 99999999, 100000000, -1,      -5,      -9,         -10,
                          -999,     -9999,    -10000,    INT_MAX, INT_MIN, INT_MIN + 1};
    for (int min_digits : {1, 2, 4}) {
        kwo::BlockWriter block;
        std::string expected;
        for (int value : values) {
            // One line each: a line must not disturb the one before it.
            kwo::LineWriter(block, 1).number('N', value, min_digits);
            expected += printf_line('N', value, min_digits);
        }
        EXPECT_EQ(block.view(), expected) << "min_digits " << min_digits;
    }
}

TEST(BlockWriter, ShortLinesInOneRoom) {
    kwo::BlockWriter block;
    kwo::LineWriter(block, 5).keyword("ARROW").number('X', 7).number('Y', -3).text('O', "R").number(
        'N', 42, 4);
    EXPECT_EQ(block.view(), "ARROW\n.X 7\n.Y -3\n.O R\n.N 0042\n");
}

TEST(BlockWriter, GrowsPastItsFirstBuffer) {
    kwo::BlockWriter block;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        const std::string piece(37, static_cast<char>('a' + i % 26));
        block.append(piece);
        kwo::LineWriter(block, 1).number('K', i);
        expected += piece + ".K " + std::to_string(i) + "\n";
    }
    const std::size_t long_size = 2 * kwo::BlockWriter::INLINE_CAPACITY;
    block.property_text('E', std::string(long_size, 'z') + "\n\r");
    expected += ".E " + std::string(long_size, 'z') + "  \n";
    EXPECT_EQ(block.view(), expected);
}

// One-byte forms copy eight bytes at a time when none of them changes, and a run of four to
// seven bytes as two words of four that overlap: every byte value, at every place of a word,
// of the short tail and of a short run, must still come out in its form.
TEST(BlockWriter, OneByteFormsChangeEveryByteWhereverItStands) {
    for (int value = 1; value <= 0xFF; ++value) {
        const char c = static_cast<char>(value);
        const char as_caller = (c == '\n' || c == '\r') ? ' ' : c;
        const char as_text = c == ',' ? '\x0F' : as_caller;
        for (std::size_t size : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 19u}) {
            for (std::size_t at = 0; at < size; ++at) {
                std::string run(size, 'a');
                run[at] = c;
                kwo::BlockWriter block;
                block.append_string(run, kwo::CALLER_PLAIN);
                block.append_string(run, kwo::TEXT_PLAIN);
                std::string caller(size, 'a');
                caller[at] = as_caller;
                std::string text(size, 'a');
                text[at] = as_text;
                ASSERT_EQ(block.view(), caller + text)
                    << "byte " << value << " at " << at << " of " << size;
            }
        }
    }
}

// Escaped forms copy eight bytes whole when none of them may change: every byte value, at
// every place of a word and of the tail, must come out as that form's table says.
TEST(BlockWriter, EscapedFormsChangeEveryByteWhereverItStands) {
    for (const kwo::EscapedForm* form : {&kwo::CALLER_XML, &kwo::TEXT_ENVELOPE}) {
        for (int value = 1; value <= 0xFF; ++value) {
            const kwo::Escaped& escaped = (*form)[static_cast<char>(value)];
            const std::string written(escaped.bytes, escaped.size);
            for (std::size_t at = 0; at < 19; ++at) {
                std::string run(19, 'a');
                run[at] = static_cast<char>(value);
                kwo::BlockWriter block;
                block.append_string(run, *form);
                const std::string expected =
                    std::string(at, 'a') + written + std::string(18 - at, 'a');
                ASSERT_EQ(block.view(), expected) << "byte " << value << " at " << at;
            }
        }
    }
}

// Several bytes a form changes in one word, next to bytes that a borrow in the word test can
// flag (0x01, 0x21 after a byte below 0x20 or a comma), at every length up to five words: the
// word copy with its fixed-up bytes must agree with the table, byte by byte.
TEST(BlockWriter, FormsAgreeWithTheirTablesOnMixedRuns) {
    const std::string alphabet = std::string("a,\n\x01!\r<&\x80\x96\x0E\xD7z\"") + '\0';
    for (std::size_t size = 0; size <= 40; ++size) {
        for (std::size_t step = 1; step <= 5; step += 2) {
            std::string run;
            for (std::size_t i = 0; i < size; ++i) {
                run += alphabet[(i * step + size) % alphabet.size()];
            }
            std::string plain;
            std::string escaped;
            for (char c : run) {
                plain += kwo::TEXT_PLAIN[c];
                const kwo::Escaped& e = kwo::TEXT_ENVELOPE[c];
                escaped.append(e.bytes, e.size);
            }
            kwo::BlockWriter block;
            block.append_string(run, kwo::TEXT_PLAIN);
            block.append_string(run, kwo::TEXT_ENVELOPE);
            ASSERT_EQ(block.view(), plain + escaped) << "size " << size << ", step " << step;
        }
    }
}

} // namespace
