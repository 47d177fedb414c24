#include "sequence_match.hpp"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace kworender::document {
namespace {

using Index = std::ptrdiff_t;

// Myers' greedy search for the shortest edit script between a[0, n) and b[0, m), keeping
// each round's furthest points so that the path can be walked back. Pairs come out from
// the end backwards.
std::optional<std::vector<MatchedPair>>
myers(Index n, Index m, const std::function<bool(Index, Index)>& equal, Index max_edits) {
    std::vector<Index> furthest(static_cast<std::size_t>(2 * max_edits + 3), 0);
    const auto at = [&](Index k) -> Index& {
        return furthest[static_cast<std::size_t>(k + max_edits + 1)];
    };
    // rounds[d][k + d]: the furthest x on diagonal k after d edits.
    std::vector<std::vector<Index>> rounds;
    Index edits = -1;
    for (Index d = 0; d <= max_edits && edits < 0; ++d) {
        for (Index k = -d; k <= d; k += 2) {
            Index x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            Index y = x - k;
            while (x < n && y < m && equal(x, y)) {
                ++x;
                ++y;
            }
            at(k) = x;
            if (x >= n && y >= m) {
                edits = d;
            }
        }
        rounds.emplace_back(furthest.begin() + (max_edits + 1 - d),
                            furthest.begin() + (max_edits + 2 + d));
    }
    if (edits < 0) {
        return std::nullopt;
    }
    std::vector<MatchedPair> pairs;
    pairs.reserve(static_cast<std::size_t>(std::min(n, m))); // at most this many
    Index x = n;
    Index y = m;
    const auto snake_back_to = [&](Index to_x, Index to_y) {
        while (x > to_x && y > to_y) {
            --x;
            --y;
            pairs.push_back({static_cast<std::size_t>(x), static_cast<std::size_t>(y)});
        }
    };
    for (Index d = edits; d > 0; --d) {
        const std::vector<Index>& before = rounds[static_cast<std::size_t>(d - 1)];
        const auto prior = [&](Index k) { return before[static_cast<std::size_t>(k + d - 1)]; };
        const Index k = x - y;
        const Index from_k = (k == -d || (k != d && prior(k - 1) < prior(k + 1))) ? k + 1 : k - 1;
        const Index from_x = prior(from_k);
        const Index from_y = from_x - from_k;
        snake_back_to(from_x, from_y);
        x = from_x;
        y = from_y;
    }
    snake_back_to(0, 0);
    return pairs;
}

} // namespace

std::optional<std::vector<MatchedPair>> common_subsequence(std::span<const uint64_t> hash_a,
                                                           std::span<const uint64_t> hash_b,
                                                           const ItemsEqual& equal,
                                                           std::size_t max_edits) {
    const auto same = [&](std::size_t i, std::size_t j) {
        return hash_a[i] == hash_b[j] && equal(i, j);
    };
    std::size_t start = 0;
    while (start < hash_a.size() && start < hash_b.size() && same(start, start)) {
        ++start;
    }
    std::size_t end = 0;
    while (end < hash_a.size() - start && end < hash_b.size() - start &&
           same(hash_a.size() - 1 - end, hash_b.size() - 1 - end)) {
        ++end;
    }
    const auto middle = myers(
        static_cast<Index>(hash_a.size() - start - end),
        static_cast<Index>(hash_b.size() - start - end),
        [&](Index i, Index j) {
            return same(start + static_cast<std::size_t>(i), start + static_cast<std::size_t>(j));
        },
        static_cast<Index>(max_edits));
    if (!middle) {
        return std::nullopt;
    }
    std::vector<MatchedPair> pairs;
    pairs.reserve(start + middle->size() + end);
    for (std::size_t i = 0; i < start; ++i) {
        pairs.push_back({i, i});
    }
    for (auto pair = middle->rbegin(); pair != middle->rend(); ++pair) {
        pairs.push_back({pair->a + start, pair->b + start});
    }
    for (std::size_t i = end; i > 0; --i) {
        pairs.push_back({hash_a.size() - i, hash_b.size() - i});
    }
    return pairs;
}

std::vector<MatchedPair> match_in_any_order(std::span<const uint64_t> hash_a,
                                            std::span<const uint64_t> hash_b,
                                            const ItemsEqual& equal) {
    // The unmatched items of b by hash, in order; items whose hashes collide share a queue
    // and are told apart by equal.
    std::unordered_map<uint64_t, std::deque<std::size_t>> waiting;
    waiting.reserve(hash_b.size());
    for (std::size_t j = 0; j < hash_b.size(); ++j) {
        waiting[hash_b[j]].push_back(j);
    }
    std::vector<MatchedPair> pairs;
    for (std::size_t i = 0; i < hash_a.size(); ++i) {
        const auto queue = waiting.find(hash_a[i]);
        if (queue == waiting.end()) {
            continue;
        }
        auto& items = queue->second;
        const auto found =
            std::find_if(items.begin(), items.end(), [&](std::size_t j) { return equal(i, j); });
        if (found != items.end()) {
            pairs.push_back({i, *found});
            items.erase(found);
        }
    }
    return pairs;
}

} // namespace kworender::document
