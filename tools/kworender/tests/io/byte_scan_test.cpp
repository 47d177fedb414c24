// The word-at-a-time searches of short byte runs against a plain loop over the same bytes:
// every byte they look for, and bytes near them, at every place of runs of every length up to
// past the point where the C library takes over; and a line source's answer, line by line,
// to whether a line holds a carriage return or a NUL.
#include "io/byte_scan.hpp"
#include "io/line_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using namespace kworender::io;

const char* first_of(const char* begin, const char* end, std::string_view bytes) {
    const char* found = std::find_first_of(begin, end, bytes.begin(), bytes.end());
    return found == end ? nullptr : found;
}

TEST(ByteScan, FindsWhatAPlainLoopFinds) {
    // Filler of ordinary bytes and of bytes one off those looked for, which a borrow between
    // the bytes of a word could mistake for them.
    const std::string fillers[] = {"a", "\x0B", "\x0E", "\x01", "\x80", "\xFF",
                                   "+", "-",    ".9",   " ",    "!"};
    const char special[] = {'\n', '\r', '\0', ',', '\t', '\x1F', ' ', '\x8A'};
    std::string controls;
    for (char c = 0; c < 0x20; ++c) {
        controls += c;
    }
    for (std::size_t length = 0; length <= 40; ++length) {
        for (const std::string& filler : fillers) {
            for (std::size_t at = 0; at <= length; ++at) {
                for (const char byte : special) {
                    // The run in an allocation of exactly its size, so a read past it shows
                    // under ASan; at == length puts no special byte in it.
                    std::string run;
                    while (run.size() < length) {
                        run += filler;
                    }
                    run.resize(length);
                    if (at < length) {
                        run[at] = byte;
                        // A second one later, so only the first may be found.
                        run[length - 1] = length - 1 > at ? byte : run[length - 1];
                    }
                    const std::unique_ptr<char[]> exact(new char[std::max<std::size_t>(length, 1)]);
                    std::copy(run.begin(), run.end(), exact.get());
                    const char* begin = exact.get();
                    const char* end = begin + length;
                    SCOPED_TRACE(testing::PrintToString(run));
                    EXPECT_EQ(find_line_feed(begin, end), first_of(begin, end, "\n"));
                    EXPECT_EQ(holds_cr_or_nul(begin, end),
                              first_of(begin, end, std::string_view("\r\0", 2)) != nullptr);
                    EXPECT_EQ(find_control_or(begin, end, ','),
                              first_of(begin, end, controls + ','));
                    EXPECT_EQ(find_control_or(begin, end, '\x8A'),
                              first_of(begin, end, controls + '\x8A'));
                }
            }
        }
    }
}

// The line feeds one at a time against a plain search for each: runs of every length up to
// past two of the 64-byte pieces looked at together, line feeds at every place among bytes one
// off them (which a borrow between the bytes of a word could mistake for them), each run in
// an allocation of exactly its size. Only line feeds with eight bytes after them are given.
TEST(LineFeeds, GivesEachLineFeedBeforeTheLastEightBytes) {
    const std::string fillers[] = {
        "a", "\x0B", "\x09", "\x8A", "\x0A\x0B\x0B", "\xFF", std::string(1, '\0')};
    for (std::size_t length = 0; length <= 150; ++length) {
        for (const std::string& filler : fillers) {
            for (std::size_t every : {std::size_t{1}, std::size_t{3}, std::size_t{7}, length + 1}) {
                std::string run;
                while (run.size() < length) {
                    run += filler;
                }
                run.resize(length);
                for (std::size_t at = every - 1; at < length; at += every) {
                    run[at] = '\n';
                }
                const std::unique_ptr<char[]> exact(new char[std::max<std::size_t>(length, 1)]);
                std::copy(run.begin(), run.end(), exact.get());
                const char* begin = exact.get();
                const char* end = begin + length;
                SCOPED_TRACE(testing::PrintToString(run));
                LineFeeds line_feeds(begin, end);
                for (const char* from = begin;;) {
                    const char* expected = find_line_feed(from, end);
                    if (expected && end - expected <= LineFeeds::BYTES_AFTER) {
                        expected = nullptr;
                    }
                    const char* given = line_feeds.next();
                    ASSERT_EQ(given, expected);
                    if (!given) {
                        break;
                    }
                    from = given + 1;
                }
            }
        }
    }
}

// Asked of every line, or of every third, the source answers for the line itself, whether
// the byte lies before, at or after the point where it searches the rest of its bytes.
TEST(LineSource, SaysOfEachLineWhetherItHoldsACarriageReturnOrANul) {
    constexpr std::size_t LINES = 3 * LineSource::LINES_BEFORE_ONE_SEARCH;
    for (const char byte : {'\r', '\0'}) {
        for (std::size_t bad = 0; bad <= LINES; ++bad) { // LINES: no bad line
            for (const std::size_t every : {std::size_t{1}, std::size_t{3}}) {
                std::string text;
                for (std::size_t i = 0; i < LINES; ++i) {
                    text += i == bad ? std::string(".X 1") + byte + "2\n" : ".X 12\n";
                }
                TextLines lines = lines_of(text);
                for (std::size_t i = 0; i < LINES; ++i) {
                    const std::optional<std::string_view> line = lines.next_line();
                    ASSERT_TRUE(line);
                    if (i % every == 0) {
                        EXPECT_EQ(lines.line_free_of_cr_and_nul(line->data(),
                                                                line->data() + line->size()),
                                  i != bad)
                            << "line " << i << " of " << bad;
                    }
                }
            }
        }
    }
}

} // namespace
