/*
 * Compares two documents and words the result. The frame strings are compared first, then the
 * pages place by place, and within a page elements are paired either by number or by a common
 * subsequence of content classes. Both ways end in the same three steps, which append a changed,
 * removed or added entry to the page's difference. Pages left without notes or entries are
 * dropped, and the report and its closing summary are then built from the finished result alone.
 */
#include "document_diff.hpp"

#include "document/document_numbers.hpp"
#include "document/element_description.hpp"
#include "document_format.hpp"
#include "io/counted.hpp"
#include "line_cursor.hpp"
#include "sequence_match.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace kworender::document {
namespace {

std::string from_to(std::string_view key, const std::string& from, const std::string& to) {
    return std::string(key) + ' ' + from + " -> " + to;
}

// ".X 512 -> 513, .E \"a\" -> \"b\"" for the fields that differ; the two are of one kind.
std::string changed_fields(const Element& from, const Element& to) {
    // Fields are paired by their place in the two lists, which is why both elements must be of one
    // kind.
    const std::vector<ElementField> before = element_fields(from);
    const std::vector<ElementField> after = element_fields(to);
    std::string text;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i].value != after[i].value) {
            if (!text.empty()) {
                text += ", ";
            }
            text += from_to(before[i].key, before[i].value, after[i].value);
        }
    }
    return text;
}

uint64_t hashed(int32_t value) {
    // Going through uint32_t keeps a negative value from being sign-extended: -1 hashes as
    // 4294967295, with the upper 32 bits zero.
    return static_cast<uint32_t>(value);
}
uint64_t hashed(const std::string& bytes) {
    return std::hash<std::string>{}(bytes);
}

// A hash of every field but the number.
uint64_t content_hash(const Element& element) {
    // The kind goes in first, so a BOX and a LINE with the same numbers start from different
    // values; adding 1 keeps the first kind's start from being zero.
    uint64_t hash = 0x9E3779B97F4A7C15u * (element.index() + 1);
    const auto mix = [&](uint64_t value) {
        hash = (hash ^ value) * 0xFF51AFD7ED558CCDu;
        // Multiplying carries bits only upward, so the high half is folded back into the low one
        // before the next value comes in.
        hash ^= hash >> 32;
    };
    std::visit(
        [&](const auto& each) {
            using Kind = std::decay_t<decltype(each)>;
            // Leaving out the number is what lets equal_but_number work on the buckets: two
            // elements that differ only there must hash alike, or they would never be compared and
            // would get two classes.
            format::for_each_value_but_number<Kind>(
                [&](const auto& property) { mix(hashed(format::value_of(each, property))); });
        },
        element);
    return hash;
}

// Numbers the elements of both pages so that two get the same number exactly when they are
// equal but for their numbers.
void content_classes(const std::vector<Element>& from, const std::vector<Element>& to,
                     std::vector<ItemClass>& classes_from, std::vector<ItemClass>& classes_to) {
    // Per hash, the first element of each class seen; elements whose hashes collide are told
    // apart by comparing them.
    std::unordered_map<uint64_t, std::vector<std::pair<const Element*, ItemClass>>> seen;
    seen.reserve(from.size() + to.size());
    ItemClass next = 0;
    // Classes are handed out from 0 in order of first appearance, across both pages. With an old
    // page A B A and a new page B C, the old classes are 0 1 0 and the new ones 1 2.
    const auto class_of = [&](const Element& element) {
        auto& candidates = seen[content_hash(element)];
        for (const auto& [first, number] : candidates) {
            if (equal_but_number(*first, element)) {
                return number;
            }
        }
        // The pointer refers into the page's own vector, which does not change while the map
        // lives.
        candidates.emplace_back(&element, next);
        return next++;
    };
    classes_from.reserve(from.size());
    classes_to.reserve(to.size());
    for (const Element& element : from) {
        classes_from.push_back(class_of(element));
    }
    for (const Element& element : to) {
        classes_to.push_back(class_of(element));
    }
}

// Compares one pair of pages and appends to the PageDifference it was given. It holds references
// only, so both pages and the difference must outlive it, and one object is meant for one call of
// by_number or by_content, since a second would append its entries again.
class PageComparison {
  public:
    PageComparison(const Page& from, const Page& to, PageDifference& out)
        : from_(from.elements), to_(to.elements), out_(out) {}

    void by_number() {
        // Equal lengths and equal numbers at every place mean the k-th match is simply the same
        // index, so no map is needed. Entries then stay in page order, even where the numbers do
        // not ascend.
        if (std::equal(from_.begin(), from_.end(), to_.begin(), to_.end(),
                       [](const Element& a, const Element& b) {
                           return element_number(a) == element_number(b);
                       })) {
            for (std::size_t i = 0; i < from_.size(); ++i) {
                pair(i, i);
            }
            return; // already in order
        }
        // The k-th element numbered n on the old page goes with the k-th on the new one.
        std::unordered_map<int32_t, std::size_t> first_unmatched;
        // For each new element, the index of the next one with the same number; together with the
        // map this forms one chain per number, ended by NO_ELEMENT.
        std::vector<std::size_t> next_same_number(to_.size(), NO_ELEMENT);
        first_unmatched.reserve(to_.size());
        // Walking backward leaves each chain starting at its lowest index. For new numbers 5 7 5,
        // index 2 enters first, then index 0 links to it and becomes the head, so old elements
        // numbered 5 take 0, then 2, and a third finds none.
        for (std::size_t j = to_.size(); j-- > 0;) {
            auto [slot, added] = first_unmatched.try_emplace(element_number(to_[j]), j);
            if (!added) {
                next_same_number[j] = slot->second;
                slot->second = j;
            }
        }
        std::vector<bool> matched(to_.size(), false);
        for (std::size_t i = 0; i < from_.size(); ++i) {
            const auto slot = first_unmatched.find(element_number(from_[i]));
            // Either the new page never had this number, or earlier old elements have used up its
            // chain.
            if (slot == first_unmatched.end() || slot->second == NO_ELEMENT) {
                removed(i);
                continue;
            }
            const std::size_t j = slot->second;
            slot->second = next_same_number[j];
            matched[j] = true;
            pair(i, j);
        }
        for (std::size_t j = 0; j < to_.size(); ++j) {
            if (!matched[j]) {
                added(j);
            }
        }
        // The additions were appended after everything else, so sorting brings them in among the
        // rest. Being stable, the sort keeps the old side's entries ahead of additions with the
        // same number.
        std::stable_sort(out_.elements.begin(), out_.elements.end(),
                         [&](const ElementDifference& a, const ElementDifference& b) {
                             return number_of(a) < number_of(b);
                         });
    }

    void by_content(MatchEffort effort) {
        std::vector<ItemClass> classes_from;
        std::vector<ItemClass> classes_to;
        content_classes(from_, to_, classes_from, classes_to);
        // Between two matched elements, what is left on each side is removed, added, or,
        // taken in order kind by kind, changed.
        std::size_t i = 0;
        std::size_t j = 0;
        // Matched elements are equal but for their numbers and need no entry; only the stretches
        // between them are looked at. The pairs must increase on both sides, or a gap would end
        // before it begins and its unsigned length would wrap.
        for (const MatchedPair& next : common_subsequence(classes_from, classes_to, effort)) {
            gap(i, next.a, j, next.b);
            i = next.a + 1;
            j = next.b + 1;
        }
        // What follows the last match, or both whole pages when nothing matched.
        gap(i, from_.size(), j, to_.size());
    }

  private:
    // Each element of the gap on the old side goes with the first element of its kind on
    // the new side that none took before it.
    void gap(std::size_t from_begin, std::size_t from_end, std::size_t to_begin,
             std::size_t to_end) {
        constexpr std::size_t KINDS = std::variant_size_v<Element>;
        std::array<std::size_t, KINDS> next_of_kind;
        // Each kind has its own cursor into the new side, and cursors only move forward, so the
        // gap is scanned at most once per kind. With old BOX TEXT and new TEXT BOX TEXT, the BOX
        // takes index 1, the TEXT takes index 0, and index 2 is left as added.
        next_of_kind.fill(to_begin);
        std::vector<bool> used(to_end - to_begin, false);
        for (std::size_t i = from_begin; i < from_end; ++i) {
            std::size_t& j = next_of_kind[from_[i].index()];
            while (j < to_end && to_[j].index() != from_[i].index()) {
                ++j;
            }
            if (j < to_end) {
                used[j - to_begin] = true;
                // The cursor steps past the element just taken, so the next one of this kind
                // cannot take it again.
                pair(i, j++);
            } else {
                removed(i);
            }
        }
        for (std::size_t j = to_begin; j < to_end; ++j) {
            if (!used[j - to_begin]) {
                added(j);
            }
        }
    }

    // An added entry has no old element, so its number comes from the new page; indexing the old
    // page with NO_ELEMENT would run out of bounds.
    int32_t number_of(const ElementDifference& difference) const {
        return difference.change == Change::added ? element_number(to_[difference.new_index])
                                                  : element_number(from_[difference.old_index]);
    }

    void pair(std::size_t i, std::size_t j) {
        const Element& from = from_[i];
        const Element& to = to_[j];
        if (from == to) {
            return;
        }
        // Matching by number can bring together two kinds, such as a BOX 0003 and a TEXT 0003,
        // whose fields have nothing in common to compare; pairs made in a gap are always of one
        // kind.
        if (from.index() != to.index()) {
            removed(i);
            added(j);
            return;
        }
        std::string fields = changed_fields(from, to);
        if (fields.empty()) {
            return; // only the number differs, and numbers are not compared here
        }
        // The label is taken from the old element, so a changed text is named by what it said
        // before.
        out_.elements.push_back({Change::changed, i, j, element_label(from) + ": " + fields});
    }

    void removed(std::size_t i) {
        out_.elements.push_back(
            {Change::removed, i, NO_ELEMENT,
             element_label(from_[i]) + " removed (" + element_placement(from_[i]) + ')'});
    }

    void added(std::size_t j) {
        out_.elements.push_back(
            {Change::added, NO_ELEMENT, j,
             element_label(to_[j]) + " added (" + element_placement(to_[j]) + ')'});
    }

    const std::vector<Element>& from_;
    const std::vector<Element>& to_;
    PageDifference& out_;
};

std::string page_number_text(const std::optional<int32_t>& number) {
    return number ? number_text(*number, 2) : std::string("none");
}

std::string element_count(std::size_t count) {
    return io::counted(count, "element", "elements");
}

void compare_frame(const Document& from, const Document& to, std::vector<std::string>& out) {
    // An envelope on one side only counts as a single difference; the GUIDs are compared just when
    // both documents have one.
    if (from.envelope && to.envelope) {
        if (from.envelope->user_guid != to.envelope->user_guid) {
            out.push_back("envelope: userGUID differs");
        }
        if (from.envelope->password_guid != to.envelope->password_guid) {
            out.push_back("envelope: passwordGUID differs");
        }
    } else if (from.envelope) {
        out.push_back("envelope: removed");
    } else if (to.envelope) {
        out.push_back("envelope: added");
    }
    if (from.form_title != to.form_title) {
        out.push_back("form information: " +
                      from_to(".S", quoted_line(from.form_title), quoted_line(to.form_title)));
    }
    if (from.language != to.language) {
        out.push_back("form information: " +
                      from_to(".L", quoted_line(from.language), quoted_line(to.language)));
    }
    if (from.page_count != to.page_count) {
        out.push_back("header: " +
                      from_to(".P", number_text(from.page_count), number_text(to.page_count)));
    }
}

} // namespace

DocumentDifference diff_documents(const Document& old_document, const Document& new_document,
                                  const DiffOptions& options) {
    DocumentDifference difference;
    compare_frame(old_document, new_document, difference.frame);
    // Running to the longer document's end reports its extra pages. As pages go by place,
    // inserting X into A B to give A X B compares B with X and reports the third page as added.
    const std::size_t pages = std::max(old_document.pages.size(), new_document.pages.size());
    for (std::size_t index = 0; index < pages; ++index) {
        PageDifference page;
        page.page = index;
        page.in_old = index < old_document.pages.size();
        page.in_new = index < new_document.pages.size();
        if (!page.in_old) {
            page.notes.push_back("added (" +
                                 element_count(new_document.pages[index].elements.size()) + ')');
        } else if (!page.in_new) {
            page.notes.push_back("removed (" +
                                 element_count(old_document.pages[index].elements.size()) + ')');
        } else {
            const Page& from = old_document.pages[index];
            const Page& to = new_document.pages[index];
            if (from.number != to.number) {
                page.notes.push_back(
                    from_to(".P", page_number_text(from.number), page_number_text(to.number)));
            }
            // The comparison writes straight into page, which is moved into the result only after
            // it is done.
            PageComparison comparison(from, to, page);
            if (options.ignore_numbers) {
                comparison.by_content(options.minimal ? MatchEffort::minimal
                                                      : MatchEffort::bounded);
            } else {
                comparison.by_number();
            }
        }
        // DocumentDifference::same relies on this: a page with nothing to report must not enter
        // the list.
        if (!page.notes.empty() || !page.elements.empty()) {
            difference.pages.push_back(std::move(page));
        }
    }
    return difference;
}

std::string difference_lines(const DocumentDifference& difference) {
    std::string lines;
    for (const std::string& line : difference.frame) {
        lines += line;
        lines += '\n';
    }
    for (const PageDifference& page : difference.pages) {
        // Pages are stored from 0 but shown from 1, so index 1 reads as page 2.
        const std::string where = "page " + std::to_string(page.page + 1) + ": ";
        for (const std::string& note : page.notes) {
            lines += where + note + '\n';
        }
        for (const ElementDifference& element : page.elements) {
            lines += where + element.description + '\n';
        }
    }
    return lines;
}

std::string difference_summary(const DocumentDifference& difference, const Document& new_document) {
    // The order of Change's values gives the slots: 0 changed, 1 removed, 2 added.
    std::array<std::size_t, 3> counts{}; // by Change
    std::size_t other = difference.frame.size();
    for (const PageDifference& page : difference.pages) {
        // A page added or removed as a whole has one note and no element entries, so it counts
        // once under other, however many elements it holds.
        other += page.notes.size();
        for (const ElementDifference& element : page.elements) {
            ++counts[static_cast<std::size_t>(element.change)];
        }
    }
    const std::size_t total = counts[0] + counts[1] + counts[2] + other;
    // With nothing to list, the line gives the size of what was compared; the page counts agree
    // here, since an extra page would have left a note.
    if (total == 0) {
        std::size_t elements = 0;
        for (const Page& page : new_document.pages) {
            elements += page.elements.size();
        }
        const std::size_t pages = new_document.pages.size();
        return "no differences (" + io::counted(pages, "page", "pages") + ", " +
               element_count(elements) + ')';
    }
    return io::counted(total, "difference", "differences") + ": " + element_count(counts[0]) +
           " changed, " + std::to_string(counts[1]) + " removed, " + std::to_string(counts[2]) +
           " added, " + std::to_string(other) + " other";
}

} // namespace kworender::document
