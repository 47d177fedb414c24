// Matching two sequences whose items have hashes and an equality test: in order (a longest
// common subsequence) or, when they differ too much for that to be cheap, in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kworender::document {

struct MatchedPair {
    std::size_t a = 0;
    std::size_t b = 0;

    bool operator==(const MatchedPair&) const = default;
};

// equal(i, j) is only asked when hash_a[i] == hash_b[j].
using ItemsEqual = std::function<bool(std::size_t, std::size_t)>;

// The pairs of a longest common subsequence, increasing in both a and b. The common start
// and end are matched first; the rest takes Myers' algorithm, O((N + M) D) time and O(D^2)
// memory for D edits, so none is returned when more than max_edits are needed.
std::optional<std::vector<MatchedPair>> common_subsequence(std::span<const uint64_t> hash_a,
                                                           std::span<const uint64_t> hash_b,
                                                           const ItemsEqual& equal,
                                                           std::size_t max_edits);

// Each item of a paired with an equal item of b, the k-th of a kind in a with the k-th in b,
// whatever their order: linear in the total length. Pairs are in the order of a.
std::vector<MatchedPair> match_in_any_order(std::span<const uint64_t> hash_a,
                                            std::span<const uint64_t> hash_b,
                                            const ItemsEqual& equal);

} // namespace kworender::document
