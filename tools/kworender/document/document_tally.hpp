// What a document holds, counted as it is read so that none of it is kept: its pages and
// each kind of element.
#pragma once

#include "document.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

namespace kworender::document {

struct ElementCounts {
    std::size_t boxes = 0;
    std::size_t lines = 0;
    std::size_t arrows = 0;
    std::size_t texts = 0;

    std::size_t total() const { return boxes + lines + arrows + texts; }
    bool operator==(const ElementCounts&) const = default;
};

struct DocumentTally {
    std::size_t pages = 0;
    std::size_t page_blocks = 0;                // the pages that start with a PAGE block
    std::size_t elements_before_first_page = 0; // on the page without a PAGE block
    ElementCounts elements;

    // The start of a page: its PAGE block's number, or none for the elements before the
    // first PAGE block.
    void count_page(std::optional<int32_t> number) {
        ++pages;
        if (number) {
            ++page_blocks;
        }
    }
    void count_element(const Element& element) {
        std::visit([this](const auto& kind) { count_element(kind); }, element);
    }
    void count_element(const Box&) { count_one(elements.boxes); }
    void count_element(const LineElement&) { count_one(elements.lines); }
    void count_element(const Arrow&) { count_one(elements.arrows); }
    void count_element(const Text&) { count_one(elements.texts); }

    bool operator==(const DocumentTally&) const = default;

  private:
    void count_one(std::size_t& kind) {
        // Only the first page can lack a PAGE block.
        if (page_blocks == 0) {
            ++elements_before_first_page;
        }
        ++kind;
    }
};

} // namespace kworender::document
