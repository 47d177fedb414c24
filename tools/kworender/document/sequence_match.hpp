// Matching two sequences in order: the pairs of a longest common subsequence, found the same
// way whatever the sequences' size, so that the pairs never depend on how much differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kworender::document {

struct MatchedPair {
    std::size_t a = 0;
    std::size_t b = 0;

    bool operator==(const MatchedPair&) const = default;
};

// Items are equal when their class numbers are; a caller gives each item the number of its
// kind of equal items.
using ItemClass = uint32_t;

// The pairs of a longest common subsequence of a and b, increasing in both. The common
// start and end are matched first; items whose class the other side lacks are set aside,
// since no common subsequence holds them; the rest takes Myers' greedy shortest edit script
// (the first one it finds, walked back from the end). Setting items aside leaves that
// script's pairs as they would be without it; it only saves the rounds they would cost.
// O((N + M) D) time for D edits among the items kept, and memory linear in N + M plus
// about D^1.5 for the walk back.
std::vector<MatchedPair> common_subsequence(std::span<const ItemClass> a,
                                            std::span<const ItemClass> b);

} // namespace kworender::document
