#include "sequence_match.hpp"

#include "divided_match.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

namespace kworender::document {
namespace {

using Index = std::ptrdiff_t;
// A round's furthest points are kept in half the room of an Index: no page read into memory
// comes near 2^31 elements.
using Stored = int32_t;

// Past the exact search's budget, how far the search by halves goes before it splits a part
// where it got furthest: parts that differ in up to twice this many places are matched
// exactly, and a part that differs everywhere costs its length times this.
constexpr std::ptrdiff_t ROUNDS_PER_SPLIT = 256;

// Myers' greedy search for the shortest edit script between a and b. Each round d moves the
// furthest point of every diagonal k in [-d, d] one edit on and along as many equal items as
// follow; the first round that reaches the end gives the number of edits. Walking the path
// back needs each earlier round's points: rather than keeping all of them (the square of the
// edits), every few rounds are kept and the rounds between them are worked out again, one
// stretch at a time, as the walk back reaches them.
class GreedySearch {
  public:
    GreedySearch(std::span<const ItemClass> a, std::span<const ItemClass> b)
        : a_(a), b_(b), n_(static_cast<Index>(a.size())), m_(static_cast<Index>(b.size())),
          furthest_(static_cast<std::size_t>(2 * (n_ + m_) + 3), 0) {
        if (n_ + m_ > std::numeric_limits<Stored>::max()) {
            throw std::bad_alloc();
        }
    }

    // The pairs of the script, in order; none when finding it takes more than budget steps
    // (a diagonal looked at, or an item compared), a negative budget for no limit.
    std::optional<std::vector<MatchedPair>> pairs(Index budget) {
        const std::optional<Index> found = forward(budget);
        if (!found) {
            return std::nullopt;
        }
        const Index edits = *found;
        std::vector<MatchedPair> backwards;
        backwards.reserve(static_cast<std::size_t>(std::min(n_, m_)));
        Index x = n_;
        Index y = m_;
        const auto snake_back_to = [&](Index to_x, Index to_y) {
            while (x > to_x && y > to_y) {
                --x;
                --y;
                backwards.push_back({static_cast<std::size_t>(x), static_cast<std::size_t>(y)});
            }
        };
        for (Index d = edits; d > 0; --d) {
            const std::vector<Stored>& before = round(d - 1);
            const auto prior = [&](Index k) -> Index {
                return before[static_cast<std::size_t>((k + d - 1) / 2)];
            };
            const Index k = x - y;
            const Index from_k =
                (k == -d || (k != d && prior(k - 1) < prior(k + 1))) ? k + 1 : k - 1;
            const Index from_x = prior(from_k);
            snake_back_to(from_x, from_x - from_k);
            x = from_x;
            y = from_x - from_k;
        }
        snake_back_to(0, 0);
        return std::vector<MatchedPair>(backwards.rbegin(), backwards.rend());
    }

  private:
    Index& at(Index k) { return furthest_[static_cast<std::size_t>(k + n_ + m_ + 1)]; }

    // Round d from round d - 1's points; true when it reaches the end. Adds the steps it
    // took to steps.
    bool advance(Index d, Index& steps) {
        bool reached = false;
        for (Index k = -d; k <= d; k += 2) {
            Index x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            Index y = x - k;
            const Index from = x;
            while (x < n_ && y < m_ &&
                   a_[static_cast<std::size_t>(x)] == b_[static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
            }
            steps += 1 + (x - from);
            at(k) = x;
            reached = reached || (x >= n_ && y >= m_);
        }
        return reached;
    }

    std::vector<Stored> points(Index d) {
        std::vector<Stored> kept;
        kept.reserve(static_cast<std::size_t>(d + 1));
        for (Index k = -d; k <= d; k += 2) {
            kept.push_back(static_cast<Stored>(at(k)));
        }
        return kept;
    }

    void restore(Index d, const std::vector<Stored>& kept) {
        for (Index k = -d, i = 0; k <= d; k += 2, ++i) {
            at(k) = kept[static_cast<std::size_t>(i)];
        }
    }

    // The number of edits, or none past the budget. Keeps the points of every stride-th round.
    std::optional<Index> forward(Index budget) {
        // A stride near the square root of the most edits there can be keeps both the kept
        // rounds and one stretch of worked-out rounds near (N + M)^1.5 / 2 at worst.
        stride_ = std::max<Index>(16, static_cast<Index>(std::sqrt(static_cast<double>(n_ + m_))));
        Index steps = 0;
        for (Index d = 0;; ++d) {
            const bool reached = advance(d, steps);
            if (budget >= 0 && steps > budget) {
                return std::nullopt;
            }
            if (d % stride_ == 0) {
                kept_.push_back(points(d));
            }
            if (reached) {
                return d;
            }
        }
    }

    // Round d's points, d below the number of edits; rounds are asked for from the last
    // down, so each stretch is worked out once.
    const std::vector<Stored>& round(Index d) {
        const Index start = d - d % stride_;
        if (start != stretch_start_ || stretch_.empty()) {
            stretch_.clear();
            stretch_start_ = start;
            restore(start, kept_[static_cast<std::size_t>(start / stride_)]);
            stretch_.push_back(kept_[static_cast<std::size_t>(start / stride_)]);
            for (Index r = start + 1, steps = 0; r <= d; ++r) {
                advance(r, steps);
                stretch_.push_back(points(r));
            }
            // The kept round is no longer needed once its stretch is worked out.
            kept_[static_cast<std::size_t>(start / stride_)] = {};
        }
        return stretch_[static_cast<std::size_t>(d - start)];
    }

    std::span<const ItemClass> a_;
    std::span<const ItemClass> b_;
    Index n_;
    Index m_;
    std::vector<Index> furthest_;
    Index stride_ = 1;
    std::vector<std::vector<Stored>> kept_;
    std::vector<std::vector<Stored>> stretch_;
    Index stretch_start_ = -1;
};

} // namespace

std::vector<MatchedPair> common_subsequence(std::span<const ItemClass> a,
                                            std::span<const ItemClass> b, MatchEffort effort) {
    std::size_t start = 0;
    while (start < a.size() && start < b.size() && a[start] == b[start]) {
        ++start;
    }
    std::size_t end = 0;
    while (end < a.size() - start && end < b.size() - start &&
           a[a.size() - 1 - end] == b[b.size() - 1 - end]) {
        ++end;
    }
    const std::span<const ItemClass> middle_a = a.subspan(start, a.size() - start - end);
    const std::span<const ItemClass> middle_b = b.subspan(start, b.size() - start - end);

    // The items of each side whose class the other side has too, with their places.
    ItemClass classes = 0;
    for (const std::span<const ItemClass> side : {middle_a, middle_b}) {
        for (const ItemClass item : side) {
            classes = std::max(classes, item + 1);
        }
    }
    std::vector<uint8_t> sides(classes, 0); // bit 1: in a, bit 2: in b
    for (const ItemClass item : middle_a) {
        sides[item] |= 1;
    }
    for (const ItemClass item : middle_b) {
        sides[item] |= 2;
    }
    std::vector<ItemClass> kept_a;
    std::vector<ItemClass> kept_b;
    std::vector<std::size_t> place_a;
    std::vector<std::size_t> place_b;
    for (std::size_t i = 0; i < middle_a.size(); ++i) {
        if (sides[middle_a[i]] == 3) {
            kept_a.push_back(middle_a[i]);
            place_a.push_back(start + i);
        }
    }
    for (std::size_t j = 0; j < middle_b.size(); ++j) {
        if (sides[middle_b[j]] == 3) {
            kept_b.push_back(middle_b[j]);
            place_b.push_back(start + j);
        }
    }

    std::vector<MatchedPair> middle;
    if (!kept_a.empty() && !kept_b.empty()) {
        // The exact search while it is cheap: a few steps per item and a little more, so
        // that any two pages that differ in a few places get the shortest script.
        const Index items = static_cast<Index>(kept_a.size() + kept_b.size());
        const Index budget = effort == MatchEffort::minimal ? -1 : 16 * items + (Index{1} << 20);
        std::optional<std::vector<MatchedPair>> exact = GreedySearch(kept_a, kept_b).pairs(budget);
        middle = exact ? std::move(*exact) : divided_subsequence(kept_a, kept_b, ROUNDS_PER_SPLIT);
    }
    std::vector<MatchedPair> pairs;
    pairs.reserve(start + middle.size() + end);
    for (std::size_t i = 0; i < start; ++i) {
        pairs.push_back({i, i});
    }
    for (const MatchedPair& pair : middle) {
        pairs.push_back({place_a[pair.a], place_b[pair.b]});
    }
    for (std::size_t i = end; i > 0; --i) {
        pairs.push_back({a.size() - i, b.size() - i});
    }
    return pairs;
}

} // namespace kworender::document
