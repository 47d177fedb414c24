// Text kept for later: the same bytes back, in order, whether they stayed in memory or went
// to a temporary file, and a sink that is emptied can be filled again.
#include "pages/text_sink.hpp"

#include "io/stream.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using kworender::pages::TextSink;

// Pieces of many sizes, every byte value among them.
std::string pieces_into(TextSink& sink, std::size_t count) {
    std::string all;
    for (std::size_t i = 0; i < count; ++i) {
        std::string piece(i % 97, static_cast<char>(i % 256));
        piece += std::to_string(i);
        sink.append(piece);
        sink.append('\n');
        all += piece + '\n';
    }
    return all;
}

TEST(TextSink, GivesBackWhatItKeptWhereverItWaited) {
    for (const std::size_t memory_limit : {std::size_t{1}, std::size_t{1000}, SIZE_MAX}) {
        SCOPED_TRACE(memory_limit);
        TextSink kept = TextSink::kept(memory_limit);
        EXPECT_TRUE(kept.empty());
        const std::string first = pieces_into(kept, 3000);
        EXPECT_FALSE(kept.empty());
        TextSink whole = TextSink::kept(SIZE_MAX);
        whole.append("head|");
        kept.move_into(whole);
        EXPECT_TRUE(kept.empty());
        // Emptied, it takes text again, and none of the first round comes back.
        const std::string second = pieces_into(kept, 500);
        kept.move_into(whole);
        EXPECT_EQ(whole.take(), "head|" + first + second);
    }
}

TEST(TextSink, WritesThroughToAStream) {
    const kworender::io::Stream file(std::tmpfile());
    ASSERT_TRUE(file);
    TextSink out = TextSink::into(file.get(), "out.html: cannot write");
    TextSink kept = TextSink::kept(64);
    const std::string before = pieces_into(out, 100);
    const std::string middle = pieces_into(kept, 2000);
    kept.move_into(out);
    out.append("end");
    out.flush();
    ASSERT_EQ(std::fseek(file.get(), 0, SEEK_SET), 0);
    std::string read(before.size() + middle.size() + 10, '\0');
    read.resize(std::fread(read.data(), 1, read.size(), file.get()));
    EXPECT_EQ(read, before + middle + "end");
}

} // namespace
