/*
 * Collects appended text in a buffer and moves it to a file whenever the buffer reaches the sink's
 * limit. Both kinds of sink share this path: into() sets target_ from the start, while kept()
 * leaves it null until the first spill opens a scratch file. A set spill_ therefore marks a kept
 * sink that has overflowed. A sink made by into() needs a final flush(), since its last piece
 * waits in the buffer until then.
 */
#include "text_sink.hpp"

#include "io/temporary_file.hpp"
#include "io/tool_error.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace kworender::pages {
namespace {

// A written-through sink hands its text on in pieces of about this size.
constexpr std::size_t WRITE_PIECE = std::size_t{64} << 10;

} // namespace

TextSink TextSink::into(std::FILE* out, std::string what) {
    TextSink sink;
    sink.target_ = out;
    sink.what_ = std::move(what);
    sink.memory_limit_ = WRITE_PIECE;
    return sink;
}

TextSink TextSink::kept(std::size_t memory_limit) {
    TextSink sink;
    sink.what_ = "cannot write a temporary file for the page";
    sink.memory_limit_ = memory_limit;
    return sink;
}

void TextSink::write_out(std::string_view bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), target_) != bytes.size()) {
        throw io::ToolError(what_ + ": " + std::strerror(errno));
    }
}

void TextSink::spill() {
    if (!target_) {
        spill_ = io::open_scratch_stream();
        if (!spill_) {
            throw io::ToolError("cannot create a temporary file for the page: " +
                                std::string(std::strerror(errno)));
        }
        target_ = spill_.get();
    }
    write_out(buffer_);
    buffer_.clear();
}

void TextSink::append(std::string_view text) {
    size_ += text.size();
    buffer_ += text;
    // Checked after the text is added, so the buffer can pass the limit: with a limit of 65536,
    // 65535 bytes plus 10 more go out as 65545.
    if (buffer_.size() >= memory_limit_) {
        spill();
    }
}

void TextSink::move_into(TextSink& out) {
    if (spill_) {
        // Puts the buffered rest behind what the file already holds, so reading from the start
        // returns everything in the order it was appended.
        spill();
        if (std::fflush(target_) != 0 || std::fseek(target_, 0, SEEK_SET) != 0) {
            throw io::ToolError("cannot read back a temporary file for the page: " +
                                std::string(std::strerror(errno)));
        }
        std::string piece(WRITE_PIECE, '\0');
        while (const std::size_t got = std::fread(piece.data(), 1, piece.size(), target_)) {
            out.append(std::string_view(piece.data(), got));
        }
        // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
        if (std::ferror(target_)) {
            throw io::ToolError("cannot read back a temporary file for the page: " +
                                std::string(std::strerror(errno)));
        }
        // A fresh file for whatever comes next, so nothing is read back twice.
        spill_.reset();
        target_ = nullptr;
    } else {
        out.append(buffer_);
    }
    buffer_.clear();
    size_ = 0;
}

void TextSink::flush() {
    if (target_ && !spill_) {
        write_out(buffer_);
        buffer_.clear();
    }
}

std::string TextSink::take() {
    if (spill_) {
        // This sink does not spill, so its own take() goes straight to the buffer and the
        // recursion ends there.
        TextSink whole = kept(SIZE_MAX);
        move_into(whole);
        return whole.take();
    }
    size_ = 0;
    return std::move(buffer_);
}

} // namespace kworender::pages
