// The diff engine: a table of document pairs with exactly the lines each must give, the
// two ways of matching elements, and the sequence matching underneath.
#include "document/document_diff.hpp"

#include "document/divided_match.hpp"
#include "document/document_reader.hpp"
#include "document/sequence_match.hpp"

#include "capture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace kworender::io;
using namespace kworender::document;

Document read_data(const std::string& name) {
    const ReadResult result =
        read_document(kwo_test::read_file(KWORENDER_TEST_DATA_DIR "/" + name));
    // The message is evaluated only when the check fails, that is, when there is an error to read
    // it from. The failure does not stop the test: the document is returned as far as the result
    // holds it.
    EXPECT_FALSE(result.error) << name << ": " << result.error->message;
    return result.document;
}

// Joins the difference lines and the closing summary, so one string comparison covers the wording,
// the order and the counts. For equal documents the lines are empty and only the summary is left.
std::string report(const Document& from, const Document& to, const DiffOptions& options = {}) {
    const DocumentDifference difference = diff_documents(from, to, options);
    return difference_lines(difference) + difference_summary(difference, to) + '\n';
}

struct PairCase {
    const char* old_file;
    const char* new_file;
    bool ignore_numbers;
    const char* expected;
};

// Each expected text is the whole report. In the inserted.txt row matched by number, old ARROW
// 0003 and new TEXT 0003 share a number but not a kind, so they are one removal and one addition,
// not a change. New ARROW 0004 has no partner, which makes 1 changed, 1 removed and 2 added. A
// page added or removed as a whole counts under "other", and its elements are not counted one by
// one.
const PairCase PAIRS[] = {
    {"two_forms_document.txt", "two_forms_document.txt", false,
     "no differences (2 pages, 4 elements)\n"},
    {"two_forms_document.txt", "diff/moved.txt", false,
     "page 1: BOX 0001: .X 83 -> 84\n"
     "1 difference: 1 element changed, 0 removed, 0 added, 0 other\n"},
    {"two_forms_document.txt", "diff/retext.txt", false,
     "page 1: TEXT 0002 \"Hello\": .E \"Hello\" -> \"Hello again\"\n"
     "1 difference: 1 element changed, 0 removed, 0 added, 0 other\n"},
    // Numbered from the insertion on, every later element meets another one.
    {"two_forms_document.txt", "diff/inserted.txt", false,
     "page 1: TEXT 0002 \"Hello\": .Y 676 -> 400, .B 0 -> 1, .E \"Hello\" -> \"Inserted\"\n"
     "page 1: ARROW 0003 removed (R at 83,229)\n"
     "page 1: TEXT 0003 \"Hello\" added (at 308,676)\n"
     "page 1: ARROW 0004 added (R at 83,229)\n"
     "4 differences: 1 element changed, 1 removed, 2 added, 0 other\n"},
    {"two_forms_document.txt", "diff/inserted.txt", true,
     "page 1: TEXT 0002 \"Inserted\" added (at 308,400)\n"
     "1 difference: 0 elements changed, 0 removed, 1 added, 0 other\n"},
    {"diff/inserted.txt", "two_forms_document.txt", true,
     "page 1: TEXT 0002 \"Inserted\" removed (at 308,400)\n"
     "1 difference: 0 elements changed, 1 removed, 0 added, 0 other\n"},
    {"two_forms_document.txt", "diff/page_more.txt", false,
     "header: .P 2 -> 3\n"
     "page 3: added (1 element)\n"
     "2 differences: 0 elements changed, 0 removed, 0 added, 2 other\n"},
    {"diff/page_more.txt", "two_forms_document.txt", true,
     "header: .P 3 -> 2\n"
     "page 3: removed (1 element)\n"
     "2 differences: 0 elements changed, 0 removed, 0 added, 2 other\n"},
    {"two_forms_envelope.txt", "diff/other_user.txt", false,
     "envelope: userGUID differs\n"
     "1 difference: 0 elements changed, 0 removed, 0 added, 1 other\n"},
    // The same pages in the other order, the header strings set, and the envelope added.
    {"two_forms_document.txt", "two_forms_envelope.txt", false,
     "envelope: added\n"
     "form information: .S \"\" -> \"Two forms\"\n"
     "form information: .L \"\" -> \"EN\"\n"
     "page 1: BOX 0001 removed (100x100 at 83,202)\n"
     "page 1: LINE 0001 added (100x0 at 83,202)\n"
     "page 1: TEXT 0002 \"Hello\" removed (at 308,676)\n"
     "page 1: ARROW 0003 removed (R at 83,229)\n"
     "page 2: LINE 0001 removed (100x0 at 83,202)\n"
     "page 2: BOX 0001 added (100x100 at 83,202)\n"
     "page 2: TEXT 0002 \"Hello\" added (at 308,676)\n"
     "page 2: ARROW 0003 added (R at 83,229)\n"
     "11 differences: 0 elements changed, 4 removed, 4 added, 3 other\n"},
};

TEST(DocumentDiff, FindsExactlyTheDifferencesOfEachPair) {
    for (const PairCase& pair : PAIRS) {
        SCOPED_TRACE(std::string(pair.old_file) + " -> " + pair.new_file +
                     (pair.ignore_numbers ? " --ignore-numbers" : ""));
        const Document from = read_data(pair.old_file);
        const Document to = read_data(pair.new_file);
        const DocumentDifference difference =
            diff_documents(from, to, {.ignore_numbers = pair.ignore_numbers});
        EXPECT_EQ(report(from, to, {.ignore_numbers = pair.ignore_numbers}), pair.expected);
        // Equal file names stand for equal documents here, so a row that pairs two differently
        // named files with the same content would fail. The std::string makes this a comparison of
        // text and not of pointers.
        EXPECT_EQ(difference.same(), std::string(pair.old_file) == pair.new_file);
    }
}

TEST(DocumentDiff, NeverShowsAGuid) {
    // The file must be one with an envelope, since the lines below write through to.envelope
    // without a check.
    Document from = read_data("two_forms_envelope.txt");
    Document to = from;
    to.envelope->user_guid = "{secret-user}";
    to.envelope->password_guid = "{secret-password}";
    const std::string text = report(from, to);
    EXPECT_EQ(text, "envelope: userGUID differs\nenvelope: passwordGUID differs\n"
                    "2 differences: 0 elements changed, 0 removed, 0 added, 2 other\n");
    // The exact comparison above covers this already. The search states the rule by itself, so it
    // still holds if the expected wording is changed: both planted values contain "secret".
    EXPECT_EQ(text.find("secret"), std::string::npos);
}

// Size and the remaining fields are the same for each box, so by content two of these differ only
// in their position.
Element box(int32_t x, int32_t y, int32_t number) {
    Box box;
    box.x = x;
    box.y = y;
    box.w = 10;
    box.h = 10;
    box.number = number;
    return box;
}

Element arrow_down(int32_t x, int32_t y) {
    Arrow arrow;
    arrow.x = x;
    arrow.y = y;
    arrow.direction = 'D';
    return arrow;
}

Element text(int32_t y, int32_t number, std::string content) {
    Text text;
    text.x = 10;
    text.y = y;
    text.size = 8;
    text.number = number;
    text.content = std::move(content);
    return text;
}

// A page of n boxes with distinct positions, numbered from 1.
Page long_page(std::size_t n) {
    Page page;
    page.number = 1;
    for (std::size_t i = 0; i < n; ++i) {
        // The boxes fill rows of 1000: i = 2345 gives x 345, y 2 and number 2346. No two share a
        // position, so content alone identifies each.
        page.elements.push_back(box(static_cast<int32_t>(i % 1000), static_cast<int32_t>(i / 1000),
                                    static_cast<int32_t>(i + 1)));
    }
    return page;
}

void renumber(Page& page) {
    int32_t number = 1;
    for (Element& element : page.elements) {
        // The generic lambda works for each kind of element because each has a number field. The
        // counter is captured by reference, so it runs on from element to element in page order.
        std::visit([&](auto& each) { each.number = number++; }, element);
    }
}

TEST(DocumentDiff, MatchesByContentAcrossManyEdits) {
    // Inserted, removed and changed elements spread over a long page, all numbers shifted:
    // with --ignore-numbers each is one line and the elements in between are untouched.
    for (std::size_t edits : {3u, 2000u}) { // the second is past the in-order match's budget
        SCOPED_TRACE(edits);
        Document from;
        from.pages.push_back(long_page(20000));
        Document to = from;
        auto& elements = to.pages[0].elements;
        for (std::size_t k = 0; k < edits; ++k) {
            // Positions rise with k and count the arrows already inserted, so earlier arrows stay
            // where they are: they end up at 5, 14, 23 and so on, with 8 boxes between neighbours.
            // For 2000 edits the last goes in at 17996, still inside the page. No box has x = -1,
            // so an arrow cannot be taken for old content.
            elements.insert(elements.begin() + static_cast<std::ptrdiff_t>(k * 9 + 5),
                            arrow_down(-1, static_cast<int32_t>(k)));
        }
        // Without this the boxes would keep their old numbers, and the comparison by number below
        // would find far fewer differences.
        renumber(to.pages[0]);
        const DocumentDifference difference = diff_documents(from, to, {.ignore_numbers = true});
        ASSERT_EQ(difference.pages.size(), 1u);
        EXPECT_EQ(difference.pages[0].elements.size(), edits);
        EXPECT_TRUE(std::all_of(difference.pages[0].elements.begin(),
                                difference.pages[0].elements.end(),
                                [&](const ElementDifference& each) {
                                    return each.change == Change::added &&
                                           std::holds_alternative<Arrow>(elements[each.new_index]);
                                }));
        // By number, nearly every element moved.
        EXPECT_GT(diff_documents(from, to).pages[0].elements.size(), 19000u);
    }
}

TEST(DocumentDiff, ChangedElementsBetweenMatchesArePairedByKind) {
    Document from;
    from.pages.push_back(long_page(50));
    Document to = from;
    std::get<Box>(to.pages[0].elements[10]).w = 99;
    // Erasing after the change at index 10 leaves that index alone. The erased box has x 30 and
    // number 31, and the boxes behind it move down by one number in renumber.
    to.pages[0].elements.erase(to.pages[0].elements.begin() + 30);
    renumber(to.pages[0]);
    const DocumentDifference difference = diff_documents(from, to, {.ignore_numbers = true});
    // Box 11 has no equal on the other side, but its neighbours do. What is left between them is
    // one BOX on each side, reported as one change. Box 31 has no counterpart in its gap, so it is
    // a removal, named by its old number.
    EXPECT_EQ(difference_lines(difference), "page 1: BOX 0011: .W 10 -> 99\n"
                                            "page 1: BOX 0031 removed (10x10 at 30,0)\n");
}

TEST(DocumentDiff, DuplicateNumbersMatchInTurn) {
    // A TEXT of several lines repeats its number: the k-th goes with the k-th.
    Document from;
    from.pages.push_back({});
    // All three elements carry number 4, so the number alone cannot tell them apart, only their
    // order. Changing the second must give one line, with the first and third untouched.
    for (int32_t y : {100, 200, 300}) {
        from.pages[0].elements.push_back(text(y, 4, "a"));
    }
    Document to = from;
    std::get<Text>(to.pages[0].elements[1]).content = "b";
    LineElement line;
    line.x = 1;
    line.w = 5;
    line.number = 3;
    to.pages[0].elements.emplace_back(line); // out of order
    // The LINE is last on the page but is listed first: in a match by number the list follows the
    // numbers, not the places on the page.
    EXPECT_EQ(difference_lines(diff_documents(from, to)),
              "page 1: LINE 0003 added (5x0 at 1,0)\n"
              "page 1: TEXT 0004 \"a\": .E \"a\" -> \"b\"\n");
}

TEST(DocumentDiff, VerdictAndListDoNotDependOnSize) {
    // A page against the same page in reverse order, and look-alike elements that differ in
    // a field the position does not show: small and large, each is told the same way.
    for (std::size_t n : {10u, 700u, 2500u}) {
        SCOPED_TRACE(n);
        Document from;
        from.pages.push_back(long_page(n));
        Document reversed = from;
        // All positions are distinct, so an old and a new sequence in opposite order have only one
        // element in common as a subsequence. Numbering again from 1 leaves order as the only
        // difference between the pages.
        std::reverse(reversed.pages[0].elements.begin(), reversed.pages[0].elements.end());
        renumber(reversed.pages[0]);
        const DocumentDifference turned = diff_documents(from, reversed, {.ignore_numbers = true});
        EXPECT_FALSE(turned.same());
        ASSERT_EQ(turned.pages.size(), 1u);
        // One element stays matched; every other one is listed.
        EXPECT_GE(turned.pages[0].elements.size(), n - 1);

        Document thin;
        Document thick;
        thin.pages.push_back({});
        thick.pages.push_back({});
        for (std::size_t i = 0; i < n; ++i) {
            Box box;
            box.x = 100;
            box.y = 100;
            box.w = 50;
            box.h = 50;
            box.thickness = 1;
            box.number = static_cast<int32_t>(i + 1);
            thin.pages[0].elements.emplace_back(box);
            box.thickness = 2;
            thick.pages[0].elements.emplace_back(box);
        }
        // No thin box equals a thick one, so matching by content finds nothing and the whole page
        // is one gap. The boxes must then be paired in order, giving n changes and not n removals
        // with n additions.
        const DocumentDifference look_alike = diff_documents(thin, thick, {.ignore_numbers = true});
        ASSERT_EQ(look_alike.pages.size(), 1u);
        const auto& elements = look_alike.pages[0].elements;
        ASSERT_EQ(elements.size(), n);
        // Checks a sample of five elements for each size, for example 0, 500, 1000, 1500 and 2000
        // of 2500. A size below 5 would make the step 0 and the loop endless.
        for (std::size_t i = 0; i < n; i += n / 5) {
            EXPECT_EQ(elements[i].change, Change::changed);
            EXPECT_EQ(elements[i].old_index, i);
            EXPECT_EQ(elements[i].new_index, i);
            // Numbers are padded to four digits. The tests are on i while the number is i + 1, so
            // i = 140 gives "BOX 0141" and i = 2000 gives "BOX 2001" without a zero.
            EXPECT_EQ(elements[i].description, "BOX " +
                                                   std::string(i < 9     ? "000"
                                                               : i < 99  ? "00"
                                                               : i < 999 ? "0"
                                                                         : "") +
                                                   std::to_string(i + 1) + ": .T 1 -> 2");
        }
    }
}

// The length of a longest common subsequence, by the textbook table.
std::size_t lcs_length(const std::vector<ItemClass>& a, const std::vector<ItemClass>& b) {
    // Row 0 and column 0 stand for empty prefixes and stay 0. The table grows with the product of
    // both lengths, so it suits lists of some thousands of items but not the 60000 used further
    // down.
    std::vector<std::vector<std::size_t>> table(a.size() + 1,
                                                std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1
                                               : std::max(table[i - 1][j], table[i][j - 1]);
        }
    }
    return table[a.size()][b.size()];
}

// The script as the plain greedy search gives it: the common start and end matched first,
// then every round of Myers' search kept and the path walked back through them. The matcher
// must give exactly these pairs, however it saves time and memory.
std::vector<MatchedPair> greedy_reference(const std::vector<ItemClass>& a,
                                          const std::vector<ItemClass>& b) {
    using Index = std::ptrdiff_t;
    std::size_t start = 0;
    while (start < a.size() && start < b.size() && a[start] == b[start]) {
        ++start;
    }
    std::size_t end = 0;
    // The suffix is measured only in what the prefix left over, so no item is matched twice. For
    // {1, 1} against {1} the prefix takes one item and the suffix stays empty.
    while (end < a.size() - start && end < b.size() - start &&
           a[a.size() - 1 - end] == b[b.size() - 1 - end]) {
        ++end;
    }
    const Index n = static_cast<Index>(a.size() - start - end);
    const Index m = static_cast<Index>(b.size() - start - end);
    const auto equal = [&](Index x, Index y) {
        return a[start + static_cast<std::size_t>(x)] == b[start + static_cast<std::size_t>(y)];
    };
    const Index most = n + m;
    // There is one slot for each diagonal k = x - y from -most - 1 to most + 1. The extra slot at
    // each end lets a round read k - 1 and k + 1 without leaving the array. Starting from zeros
    // makes round 0 begin at x = 0, even when the middle is empty.
    std::vector<Index> furthest(static_cast<std::size_t>(2 * most + 3), 0);
    const auto at = [&](Index k) -> Index& {
        return furthest[static_cast<std::size_t>(k + most + 1)];
    };
    std::vector<std::vector<Index>> rounds;
    Index edits = -1;
    for (Index d = 0; edits < 0; ++d) {
        // Steps of two visit only diagonals of the same parity as d. Both neighbours therefore
        // still hold their values from round d - 1, and one array can be updated in place.
        for (Index k = -d; k <= d; k += 2) {
            // Coming from k + 1 keeps x and skips an item of b; coming from k - 1 skips an item of
            // a. A tie goes to k - 1. This rule decides which of several longest scripts comes
            // out, so the walk back must use the same comparison.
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
        // Keeps diagonals -d to d, 2d + 1 values, with diagonal k at index k + d. The walk back
        // reads round d - 1, which is why its index is k + d - 1.
        rounds.emplace_back(furthest.begin() + (most + 1 - d), furthest.begin() + (most + 2 + d));
    }
    std::vector<MatchedPair> backwards;
    Index x = n;
    Index y = m;
    for (Index d = edits; d >= 0; --d) {
        Index from_x = 0;
        Index from_y = 0;
        if (d > 0) {
            const std::vector<Index>& before = rounds[static_cast<std::size_t>(d - 1)];
            const auto prior = [&](Index k) { return before[static_cast<std::size_t>(k + d - 1)]; };
            const Index k = x - y;
            const Index from_k =
                (k == -d || (k != d && prior(k - 1) < prior(k + 1))) ? k + 1 : k - 1;
            from_x = prior(from_k);
            from_y = from_x - from_k;
        }
        // Undoes the run of equal items that followed the edit, and stops where one coordinate
        // meets the point before. From (5, 4) back to (2, 2) it records (4, 3) and (3, 2); the
        // step left from (3, 2) to (2, 2) is the deletion and records nothing.
        while (x > from_x && y > from_y) {
            --x;
            --y;
            backwards.push_back(
                {start + static_cast<std::size_t>(x), start + static_cast<std::size_t>(y)});
        }
        x = from_x;
        y = from_y;
    }
    std::vector<MatchedPair> pairs;
    for (std::size_t i = 0; i < start; ++i) {
        pairs.push_back({i, i});
    }
    pairs.insert(pairs.end(), backwards.rbegin(), backwards.rend());
    // Counting i down makes the suffix pairs rise, so the whole list is in order: prefix, middle
    // turned round, suffix.
    for (std::size_t i = end; i > 0; --i) {
        pairs.push_back({a.size() - i, b.size() - i});
    }
    return pairs;
}

std::vector<ItemClass> random_items(std::mt19937& random, std::size_t most, ItemClass kinds) {
    std::vector<ItemClass> items(random() % (most + 1));
    for (auto& item : items) {
        item = static_cast<ItemClass>(random() % kinds);
    }
    return items;
}

// Pairs that hold equal items and rise on both sides.
void expect_common_subsequence(const std::vector<MatchedPair>& pairs,
                               const std::vector<ItemClass>& a, const std::vector<ItemClass>& b) {
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const MatchedPair& pair = pairs[k];
        ASSERT_LT(pair.a, a.size());
        ASSERT_LT(pair.b, b.size());
        ASSERT_EQ(a[pair.a], b[pair.b]);
        // Strict order on both sides means that no item is used twice and no two pairs cross. A
        // failed assertion leaves only this helper, and the calling test goes on.
        if (k > 0) {
            ASSERT_LT(pairs[k - 1].a, pair.a);
            ASSERT_LT(pairs[k - 1].b, pair.b);
        }
    }
}

// b: a with up to edits items deleted or inserted, at random places.
std::vector<ItemClass> edited(std::mt19937& random, std::vector<ItemClass> b, std::size_t edits,
                              ItemClass kinds) {
    for (std::size_t edit = random() % (edits + 1); edit-- > 0;) {
        // An empty list has no position to pick, and a remainder by 0 is undefined, so it gets 0
        // and can only be inserted into.
        const std::size_t at = b.empty() ? 0 : random() % b.size();
        if (random() % 2 == 0 && !b.empty()) {
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            // Values are drawn from twice as many kinds. When the list was made with the same
            // kinds, about half of the insertions are items that it did not have before.
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(at),
                     static_cast<ItemClass>(random() % (2 * kinds)));
        }
    }
    return b;
}

TEST(SequenceMatch, FindsALongestCommonSubsequence) {
    std::mt19937 random(17);
    for (int round = 0; round < 500; ++round) {
        const std::vector<ItemClass> a = random_items(random, 30, 4);
        const std::vector<ItemClass> b = random_items(random, 30, 4);
        // Lists of at most 30 items must be solved exactly by both efforts, so the bounded search
        // is held to the longest length here too.
        for (const MatchEffort effort : {MatchEffort::bounded, MatchEffort::minimal}) {
            const auto pairs = common_subsequence(a, b, effort);
            ASSERT_EQ(pairs.size(), lcs_length(a, b));
            expect_common_subsequence(pairs, a, b);
        }
    }
}

TEST(SequenceMatch, MinimalGivesThePlainGreedyScriptWhateverTheSize) {
    // Few kinds (long snakes, many ties), many kinds (items only one side has, which the
    // matcher sets aside), and edits enough to walk back across many kept rounds.
    std::mt19937 random(23);
    struct Shape {
        std::size_t most;
        ItemClass kinds;
        int rounds;
    };
    for (const Shape shape : {Shape{12, 3, 3000}, Shape{40, 60, 2000}, Shape{300, 8, 150},
                              Shape{300, 400, 150}, Shape{2000, 50, 10}}) {
        SCOPED_TRACE(shape.most);
        for (int round = 0; round < shape.rounds; ++round) {
            const std::vector<ItemClass> a = random_items(random, shape.most, shape.kinds);
            const std::vector<ItemClass> b = round % 2 == 0
                                                 ? random_items(random, shape.most, shape.kinds)
                                                 : edited(random, a, 20, shape.kinds);
            // Compares the pairs themselves and not just their number. For {0, 1} against {1, 0}
            // either item makes a longest match, but the reference gives the pair (1, 0), the item
            // 1, and the matcher has to choose the same.
            ASSERT_EQ(common_subsequence(a, b, MatchEffort::minimal), greedy_reference(a, b));
        }
    }
}

// The bounded search is the exact one for sequences that differ in a few places, however
// long they are.
TEST(SequenceMatch, BoundedGivesTheGreedyScriptForAFewEdits) {
    std::mt19937 random(29);
    for (const ItemClass kinds : {ItemClass{5}, ItemClass{50000}}) {
        for (int round = 0; round < 6; ++round) {
            const std::vector<ItemClass> a = random_items(random, 60000, kinds);
            const std::vector<ItemClass> b = edited(random, a, 200, kinds);
            ASSERT_EQ(common_subsequence(a, b), greedy_reference(a, b));
        }
    }
}

// Past its budget the bounded search still gives a common subsequence: sequences unrelated,
// reversed, or edited everywhere.
TEST(SequenceMatch, BoundedGivesACommonSubsequenceAtAnySize) {
    std::mt19937 random(31);
    for (const ItemClass kinds : {ItemClass{2}, ItemClass{16}, ItemClass{3000}}) {
        SCOPED_TRACE(kinds);
        const std::vector<ItemClass> a = random_items(random, 6000, kinds);
        const std::vector<ItemClass> unrelated = random_items(random, 6000, kinds);
        const std::vector<ItemClass> reversed(a.rbegin(), a.rend());
        const std::vector<ItemClass> changed = edited(random, a, 6000, kinds);
        for (const auto* b : {&unrelated, &reversed, &changed}) {
            const auto pairs = common_subsequence(a, *b);
            expect_common_subsequence(pairs, a, *b);
            // Past the budget the result may be shorter than the longest one, so the length is
            // only an upper limit. The check before it is what proves the pairs valid.
            EXPECT_LE(pairs.size(), lcs_length(a, *b));
        }
    }
}

// The search by halves alone: with rounds enough it finds a longest common subsequence; with
// one round per split, where every split takes the furthest points, still a common one.
TEST(SequenceMatch, TheSearchByHalvesFindsALongestOneGivenTheRounds) {
    std::mt19937 random(37);
    for (int round = 0; round < 2000; ++round) {
        const std::vector<ItemClass> a =
            random_items(random, 40, static_cast<ItemClass>(1 + round % 6));
        const std::vector<ItemClass> b =
            round % 3 == 0 ? edited(random, a, 6, 4)
                           : random_items(random, 40, static_cast<ItemClass>(1 + round % 6));
        // The lists hold at most 40 and 46 items, so 86 edits are enough for any pair, and 1000
        // rounds cannot run out.
        const auto exact = divided_subsequence(a, b, 1000);
        expect_common_subsequence(exact, a, b);
        ASSERT_EQ(exact.size(), lcs_length(a, b));
        expect_common_subsequence(divided_subsequence(a, b, 1), a, b);
    }
}

TEST(SequenceMatch, ReversedItemsKeepOneInOrder) {
    for (std::size_t n : {6u, 1500u, 40000u}) {
        std::vector<ItemClass> a(n);
        for (std::size_t i = 0; i < n; ++i) {
            a[i] = static_cast<ItemClass>(i);
        }
        const std::vector<ItemClass> b(a.rbegin(), a.rend());
        EXPECT_EQ(common_subsequence(a, b).size(), 1u);
        // The reference keeps every round, and reversed distinct items need 2(n - 1) edits. For
        // 1500 items that is 2998 edits and about 9 million kept values; for 40000 it would be
        // more than 6 billion.
        if (n < 40000) {
            EXPECT_EQ(common_subsequence(a, b, MatchEffort::minimal), greedy_reference(a, b));
        }
    }
}

} // namespace
