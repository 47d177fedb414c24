// Matching two sequences in order: the pairs of a longest common subsequence, found by the
// same exact search whenever it is cheap, and at a bounded cost when it is not.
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

// How hard to look for the longest common subsequence.
enum class MatchEffort {
    // The exact search while it stays within a few steps per item, then the search by halves
    // (divided_match.hpp) with a fixed number of rounds per split: time close to linear in
    // the items, memory linear.
    bounded,
    // The exact search however long it takes: the square of the items at worst.
    minimal,
};

// The pairs of a common subsequence of a and b, increasing in both: a longest one whenever
// the exact search finishes. The common start and end are matched first; items whose class
// the other side lacks are set aside, since no common subsequence holds them; the rest
// takes Myers' greedy shortest edit script (the first one it finds, walked back from the
// end). Setting items aside leaves that script's pairs as they would be without it; it only
// saves the rounds they would cost. The exact search takes O((N + M) D) time for D edits
// among the items kept, and memory linear in N + M plus about D^1.5 for the walk back.
std::vector<MatchedPair> common_subsequence(std::span<const ItemClass> a,
                                            std::span<const ItemClass> b,
                                            MatchEffort effort = MatchEffort::bounded);

} // namespace kworender::document
