// The document diff on large documents: two documents of up to 1,000,000 elements on one
// page, compared by number and by content, engine alone and whole (reading both texts,
// comparing, writing the report). The summary prints the time per element at each size and
// how much it grows from the smallest size to the largest: 1.0 is linear.
#include "ratio_summary.hpp"

#include "document/document_diff.hpp"
#include "document/document_reader.hpp"
#include "document_writer.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace {

using namespace kworender::document;

// The order matters: the summary takes the first entry as the smallest size and the last as the
// largest.
constexpr std::size_t SIZES[] = {250'000, 500'000, 1'000'000};
// Between the two documents: one element in this many changed (by number), or inserted
// (by content, which renumbers every element after it).
constexpr std::size_t CHANGE_EVERY = 1000;
// Each insertion shifts the number of every later element by one more, so old and new can then be
// matched only with numbers ignored.
constexpr std::size_t INSERT_EVERY = 2000;

// Builds element i from its index alone, so each run compares the same documents. The kind cycles
// with i % 4, x runs over 0 to 2999 and y goes up after each 3000 elements: i = 3001 gives a line
// at x 1, y 1. No two elements share a position below index 12,000,000, far above the largest
// size.
Element element_at(std::size_t i) {
    const auto x = static_cast<int32_t>(i % 3000);
    const auto y = static_cast<int32_t>(i / 3000 % 4000);
    switch (i % 4) {
    case 0: {
        Box box;
        box.x = x;
        box.y = y;
        box.w = 100;
        box.h = 40;
        box.thickness = 1;
        return box;
    }
    case 1: {
        LineElement line;
        line.x = x;
        line.y = y;
        line.w = 600;
        return line;
    }
    case 2: {
        Arrow arrow;
        arrow.x = x;
        arrow.y = y;
        return arrow;
    }
    default: {
        Text text;
        text.x = x;
        text.y = y;
        text.size = 8;
        text.content = "Line " + std::to_string(i);
        return text;
    }
    }
}

// Gives the elements numbers from 1 in page order. It goes through std::visit because number
// belongs to each alternative of the variant, so every alternative must have that field.
void renumber(Page& page) {
    int32_t number = 1;
    for (Element& element : page.elements) {
        std::visit([&](auto& each) { each.number = number++; }, element);
    }
}

// Takes the elements by value so that callers can move a large vector in. Numbering comes last,
// over the final order, so any inserted elements are already counted.
Document one_page(std::vector<Element> elements) {
    Document document;
    document.page_count = 1;
    document.pages.push_back({1, std::move(elements)});
    renumber(document.pages[0]);
    return document;
}

// One size's inputs together with the difference counts the benchmarks must find. Only the pair
// compared by number is also kept as text, for the whole run.
struct Pair {
    Document old_document;
    Document changed;  // every CHANGE_EVERY-th element moved one unit
    Document inserted; // an arrow inserted before every INSERT_EVERY-th element
    std::string old_text;
    std::string changed_text;
    std::size_t changes = 0;
    std::size_t insertions = 0;
};

// Derives both variants from one element list and counts the edits as it makes them. At 250,000
// elements, changes fall at 500, 1500 and so on up to 249,500, which is 250; insertions fall
// before 1000, 3000 and so on up to 249,000, which is 125.
Pair make_pair(std::size_t size) {
    Pair pair;
    std::vector<Element> elements;
    elements.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        elements.push_back(element_at(i));
    }
    // This copy and the loop that fills inserted both need the original list, so they must come
    // before it is moved into old_document.
    std::vector<Element> changed = elements;
    for (std::size_t i = CHANGE_EVERY / 2; i < size; i += CHANGE_EVERY) {
        std::visit([](auto& each) { ++each.x; }, changed[i]);
        ++pair.changes;
    }
    std::vector<Element> inserted;
    inserted.reserve(size + size / INSERT_EVERY + 1);
    for (std::size_t i = 0; i < size; ++i) {
        if (i % INSERT_EVERY == INSERT_EVERY / 2) {
            Arrow arrow;
            // element_at never gives a negative x, so an inserted arrow cannot equal an element
            // that is already there; y keeps the inserted arrows apart from each other.
            arrow.x = -5;
            arrow.y = static_cast<int32_t>(i);
            arrow.direction = 'D';
            inserted.emplace_back(arrow);
            ++pair.insertions;
        }
        inserted.push_back(elements[i]);
    }
    pair.old_document = one_page(std::move(elements));
    pair.changed = one_page(std::move(changed));
    pair.inserted = one_page(std::move(inserted));
    // The texts are written from the finished documents, so they carry the numbers that one_page
    // gave.
    pair.old_text = write_document(pair.old_document);
    pair.changed_text = write_document(pair.changed);
    return pair;
}

std::size_t element_count(const DocumentDifference& difference) {
    std::size_t count = 0;
    for (const PageDifference& page : difference.pages) {
        count += page.elements.size();
    }
    return count;
}

// Both registration and print_linearity build names here, as in "diff/by_number/250000"; a name
// spelled differently in one of them would drop out of the summary.
std::string name_of(const char* kind, std::size_t size) {
    return std::string("diff/") + kind + "/" + std::to_string(size);
}

// Runs body, which gives the number of differences it found, and fails the benchmark when
// that is not expected: a diff that finds the wrong thing fast is not measured.
template <class Body>
void add(const std::string& name, std::size_t size, std::size_t expected, Body body) {
    // The closure copies size, expected and body because it runs long after add has returned.
    // Whatever body itself refers to must live until the benchmarks have run.
    benchmark::RegisterBenchmark(name.c_str(),
                                 [=](benchmark::State& state) {
                                     for (auto _ : state) {
                                         const std::size_t found = body();
                                         if (found != expected) {
                                             // The library requires leaving the loop after
                                             // SkipWithError. The reporter does not record a run
                                             // with an error, so this size is then missing from
                                             // the summary.
                                             state.SkipWithError("wrong number of differences");
                                             break;
                                         }
                                     }
                                     // Counts both documents, so 250,000 gives 500,000 elements
                                     // per iteration; the library scales the figure by iterations
                                     // and divides by time.
                                     state.counters["elements"] = benchmark::Counter(
                                         static_cast<double>(2 * size),
                                         benchmark::Counter::kIsIterationInvariantRate);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", [](const std::vector<double>& times) {
            // The reporter prefers the aggregate called "min" to the median and to single runs, so
            // the name given to this statistic matters.
            return *std::min_element(times.begin(), times.end());
        });
}

// Divides each recorded time by the elements of both documents: 0.05 s at size 250,000 is 0.05 /
// 500,000, or 100 ns per element. Growth is the last such figure over the first.
void print_linearity(const std::map<std::string, double>& seconds) {
    std::printf("Time per element of the two documents, and its growth from %zu to %zu elements "
                "(1.0 is linear)\n",
                SIZES[0], SIZES[std::size(SIZES) - 1]);
    for (const char* kind : {"by_number", "by_content", "whole_by_number"}) {
        std::printf("  %-18s", kind);
        double first = 0;
        double last = 0;
        for (std::size_t size : SIZES) {
            const auto found = seconds.find(name_of(kind, size));
            // A size has no entry when a command line filter left it out or its run failed.
            if (found == seconds.end()) {
                continue;
            }
            const double per_element = found->second / static_cast<double>(2 * size) * 1e9;
            std::printf(" %7zuk: %6.1f ns", size / 1000, per_element);
            // Zero stands for "not set yet", so first keeps the smallest size that has a time,
            // while last moves on with each size.
            first = first == 0 ? per_element : first;
            last = per_element;
        }
        if (first > 0) {
            std::printf("   growth %.2f", last / first);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    // benchmark::Initialize takes mutable char pointers, hence arrays instead of string literals.
    static char repetitions[] = "--benchmark_repetitions=3";
    static char aggregates_only[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> arguments{argv[0], repetitions, aggregates_only};
    // The given options follow the defaults, so a repeated flag takes the value from the command
    // line.
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    // The registered bodies keep references to these pairs. Holding each through a pointer keeps
    // its address when the vector grows, and the vector must outlive RunSpecifiedBenchmarks.
    std::vector<std::unique_ptr<Pair>> pairs;
    for (std::size_t size : SIZES) {
        const Pair& pair = *pairs.emplace_back(std::make_unique<Pair>(make_pair(size)));
        add(name_of("by_number", size), size, pair.changes,
            [&pair] { return element_count(diff_documents(pair.old_document, pair.changed)); });
        add(name_of("by_content", size), size, pair.insertions, [&pair] {
            return element_count(
                diff_documents(pair.old_document, pair.inserted, {.ignore_numbers = true}));
        });
        // Parses both texts again in each iteration and builds the full report, so the time covers
        // reading, comparing and writing.
        add(name_of("whole_by_number", size), size, pair.changes, [&pair] {
            const ReadResult from = read_document(pair.old_text);
            const ReadResult to = read_document(pair.changed_text);
            if (from.error || to.error) {
                throw std::runtime_error("a generated document does not read back");
            }
            const DocumentDifference difference = diff_documents(from.document, to.document);
            const std::string report =
                difference_lines(difference) + difference_summary(difference, to.document);
            // Keeps the compiler from dropping the report as an unused result.
            benchmark::DoNotOptimize(report.data());
            return element_count(difference);
        });
    }
    kwo_bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_linearity(reporter.seconds());
    benchmark::Shutdown();
    return 0;
}
