// The output of one call: its elements collected in one block and handed to the stream with
// one fwrite, when the call ends or whenever FLUSH_SIZE bytes are waiting. Every fwrite on a
// FILE takes the FILE's lock, so a call that writes several elements pays for it once.
#pragma once

#include "block_writer.hpp"

#include <cstddef>
#include <cstdio>
#include <string_view>

namespace kwo {

// Nothing stays here between calls: the destructor hands every whole element to the stream
// before the call returns. A call that ends early (out of memory in the middle of an
// element) drops the element it was writing, so the stream gets whole elements only.
class CallOutput {
  public:
    static constexpr std::size_t FLUSH_SIZE = 4096;

    explicit CallOutput(std::FILE* out, std::size_t flush_size = FLUSH_SIZE) noexcept
        : out_(out), flush_size_(flush_size) {}
    ~CallOutput() { write_whole_elements(); }
    CallOutput(const CallOutput&) = delete;
    CallOutput& operator=(const CallOutput&) = delete;

    // Where the element being written goes.
    BlockWriter& block() noexcept { return block_; }

    // A whole element built elsewhere.
    void append_element(std::string_view element) {
        if (!element.empty()) {
            block_.append(element);
            end_element();
        }
    }

    // The element written since the last one is whole.
    void end_element() noexcept {
        whole_size_ = block_.size();
        if (whole_size_ >= flush_size_) {
            write_whole_elements();
        }
    }

  private:
    void write_whole_elements() noexcept {
        if (whole_size_ != 0) {
            std::fwrite(block_.view().data(), 1, whole_size_, out_);
        }
        block_.clear();
        whole_size_ = 0;
    }

    std::FILE* out_;
    std::size_t flush_size_;
    BlockWriter block_;
    std::size_t whole_size_ = 0;
};

} // namespace kwo
