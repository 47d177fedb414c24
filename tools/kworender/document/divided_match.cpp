#include "divided_match.hpp"

#include <algorithm>
#include <limits>
#include <new>

namespace kworender::document {
namespace {

using Index = std::ptrdiff_t;

struct Box {
    Index x_begin, x_end, y_begin, y_end;
};

struct Point {
    Index x, y;
};

// The search from both ends of a box of the edit graph, x along a and y along b. Each round
// moves the furthest point of every diagonal one edit on, from the top left (forward) and
// from the bottom right (backward), and along as many equal items as follow; where the two
// meet lies a shortest edit script's middle. The points live in two arrays by diagonal,
// shared by every box.
class HalvingSearch {
  public:
    HalvingSearch(std::span<const ItemClass> a, std::span<const ItemClass> b, Index rounds)
        : a_(a), b_(b), offset_(static_cast<Index>(b.size()) + 1),
          rounds_(std::max<Index>(rounds, 1)), forward_(a.size() + b.size() + 3),
          backward_(a.size() + b.size() + 3) {}

    std::vector<MatchedPair> pairs() {
        std::vector<MatchedPair> found;
        std::vector<Box> boxes{
            {0, static_cast<Index>(a_.size()), 0, static_cast<Index>(b_.size())}};
        while (!boxes.empty()) {
            Box box = boxes.back();
            boxes.pop_back();
            while (box.x_begin < box.x_end && box.y_begin < box.y_end &&
                   same(box.x_begin, box.y_begin)) {
                found.push_back({static_cast<std::size_t>(box.x_begin++),
                                 static_cast<std::size_t>(box.y_begin++)});
            }
            while (box.x_begin < box.x_end && box.y_begin < box.y_end &&
                   same(box.x_end - 1, box.y_end - 1)) {
                found.push_back(
                    {static_cast<std::size_t>(--box.x_end), static_cast<std::size_t>(--box.y_end)});
            }
            if (box.x_begin == box.x_end || box.y_begin == box.y_end) {
                continue;
            }
            Point middle = split(box);
            middle.x = std::clamp(middle.x, box.x_begin, box.x_end);
            middle.y = std::clamp(middle.y, box.y_begin, box.y_end);
            // A corner would make no progress; the search never gives one, and a box that
            // got one anyway keeps no pairs rather than going round for ever.
            if ((middle.x == box.x_begin && middle.y == box.y_begin) ||
                (middle.x == box.x_end && middle.y == box.y_end)) {
                continue;
            }
            boxes.push_back({box.x_begin, middle.x, box.y_begin, middle.y});
            boxes.push_back({middle.x, box.x_end, middle.y, box.y_end});
        }
        std::sort(found.begin(), found.end(),
                  [](const MatchedPair& p, const MatchedPair& q) { return p.a < q.a; });
        return found;
    }

  private:
    bool same(Index x, Index y) const {
        return a_[static_cast<std::size_t>(x)] == b_[static_cast<std::size_t>(y)];
    }

    Index& ahead(Index k) { return forward_[static_cast<std::size_t>(k + offset_)]; }
    Index& behind(Index k) { return backward_[static_cast<std::size_t>(k + offset_)]; }

    // A point of the box to split it at: where the searches meet, or once they have taken
    // rounds_ rounds without meeting, the furthest point either reached.
    Point split(const Box& box) {
        constexpr Index NONE_BEHIND = std::numeric_limits<Index>::max();
        const Index lowest = box.x_begin - box.y_end; // the diagonals the box holds
        const Index highest = box.x_end - box.y_begin;
        const Index forward_start = box.x_begin - box.y_begin;
        const Index backward_start = box.x_end - box.y_end;
        const bool odd = ((forward_start - backward_start) & 1) != 0;
        Index f_low = forward_start, f_high = forward_start;
        Index b_low = backward_start, b_high = backward_start;
        ahead(forward_start) = box.x_begin;
        behind(backward_start) = box.x_end;
        for (Index round = 1;; ++round) {
            // One more edit from the top left; the diagonals beyond the reached ones hold
            // a point no path comes from.
            if (f_low > lowest) {
                ahead(--f_low - 1) = -1;
            } else {
                ++f_low;
            }
            if (f_high < highest) {
                ahead(++f_high + 1) = -1;
            } else {
                --f_high;
            }
            for (Index k = f_high; k >= f_low; k -= 2) {
                const Index from_left = ahead(k - 1);
                const Index from_above = ahead(k + 1);
                Index x = from_left >= from_above ? from_left + 1 : from_above;
                Index y = x - k;
                while (x < box.x_end && y < box.y_end && same(x, y)) {
                    ++x;
                    ++y;
                }
                ahead(k) = x;
                if (odd && b_low <= k && k <= b_high && behind(k) <= x) {
                    return {x, y};
                }
            }
            // One more edit from the bottom right.
            if (b_low > lowest) {
                behind(--b_low - 1) = NONE_BEHIND;
            } else {
                ++b_low;
            }
            if (b_high < highest) {
                behind(++b_high + 1) = NONE_BEHIND;
            } else {
                --b_high;
            }
            for (Index k = b_high; k >= b_low; k -= 2) {
                const Index from_left = behind(k - 1);
                const Index from_above = behind(k + 1);
                Index x = from_left < from_above ? from_left : from_above - 1;
                Index y = x - k;
                while (x > box.x_begin && y > box.y_begin && same(x - 1, y - 1)) {
                    --x;
                    --y;
                }
                behind(k) = x;
                if (!odd && f_low <= k && k <= f_high && x <= ahead(k)) {
                    return {x, y};
                }
            }
            if (round >= rounds_) {
                return furthest(box, f_low, f_high, b_low, b_high);
            }
        }
    }

    // Of the points reached so far, kept within the box, the one that got furthest from the
    // end it started at.
    Point furthest(const Box& box, Index f_low, Index f_high, Index b_low, Index b_high) {
        Point ahead_best{box.x_begin, box.y_begin};
        for (Index k = f_high; k >= f_low; k -= 2) {
            Index x = std::min(ahead(k), box.x_end);
            Index y = x - k;
            if (y > box.y_end) {
                x = box.y_end + k;
                y = box.y_end;
            }
            if (x + y > ahead_best.x + ahead_best.y) {
                ahead_best = {x, y};
            }
        }
        Point behind_best{box.x_end, box.y_end};
        for (Index k = b_high; k >= b_low; k -= 2) {
            Index x = std::max(behind(k), box.x_begin);
            Index y = x - k;
            if (y < box.y_begin) {
                x = box.y_begin + k;
                y = box.y_begin;
            }
            if (x + y < behind_best.x + behind_best.y) {
                behind_best = {x, y};
            }
        }
        const Index ahead_gone = ahead_best.x + ahead_best.y - box.x_begin - box.y_begin;
        const Index behind_gone = box.x_end + box.y_end - behind_best.x - behind_best.y;
        return ahead_gone >= behind_gone ? ahead_best : behind_best;
    }

    std::span<const ItemClass> a_;
    std::span<const ItemClass> b_;
    Index offset_;
    Index rounds_;
    std::vector<Index> forward_;
    std::vector<Index> backward_;
};

} // namespace

std::vector<MatchedPair> divided_subsequence(std::span<const ItemClass> a,
                                             std::span<const ItemClass> b,
                                             std::ptrdiff_t rounds_per_split) {
    if (a.size() + b.size() >= static_cast<std::size_t>(std::numeric_limits<Index>::max() / 2)) {
        throw std::bad_alloc();
    }
    return HalvingSearch(a, b, rounds_per_split).pairs();
}

} // namespace kworender::document
