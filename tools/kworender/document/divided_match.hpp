// Matching two sequences in order by halves, at a bounded cost: the search from both ends
// finds a point of a shortest edit script and each half is matched on its own; a search that
// grows too costly takes the furthest points it reached instead, which keeps the pairs a
// common subsequence, not always a longest one.
#pragma once

#include "sequence_match.hpp"

#include <cstddef>
#include <span>
#include <vector>

namespace kworender::document {

// The pairs of a common subsequence of a and b, increasing in both. A part whose search from
// both ends has not met after rounds_per_split rounds is split where the searches got
// furthest. Linear memory; time about (N + M) times rounds_per_split when most items differ,
// and a longest common subsequence whenever no part needs more rounds than that.
std::vector<MatchedPair> divided_subsequence(std::span<const ItemClass> a,
                                             std::span<const ItemClass> b,
                                             std::ptrdiff_t rounds_per_split);

} // namespace kworender::document
