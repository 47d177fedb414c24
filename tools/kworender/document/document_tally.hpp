// What a document holds, counted as it is read so that none of it is kept: its pages and
// each kind of element.
#pragma once

#include "document.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <variant>

namespace kworender::document {

// The elements of each kind, indexed like Element's alternatives.
struct ElementCounts {
    std::array<std::size_t, std::variant_size_v<Element>> of_kind{};

    std::size_t total() const {
        return std::accumulate(of_kind.begin(), of_kind.end(), std::size_t{0});
    }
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
        // Only the first page can lack a PAGE block.
        if (page_blocks == 0) {
            ++elements_before_first_page;
        }
        ++elements.of_kind[element.index()];
    }

    bool operator==(const DocumentTally&) const = default;
};

} // namespace kworender::document
