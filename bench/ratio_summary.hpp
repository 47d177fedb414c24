// The figures the benchmarks are judged by, as ratios of two runs of the same process, so a
// slow or noisy machine moves both sides alike.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kwo_bench {

// Prints as the console reporter does and keeps each benchmark's CPU seconds per iteration
// (the fastest repetition when there are several).
class RecordingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& reports) override;

    const std::map<std::string, double>& seconds() const { return seconds_; }

  private:
    std::map<std::string, double> seconds_;
    std::map<std::string, int> rank_;
};

// What one iteration of a benchmark writes (and, for rich text, reads).
struct Volume {
    std::size_t elements;
    std::size_t output_bytes;
    std::size_t input_bytes;
};

struct RichTextSizes {
    std::string small_name;
    std::size_t small_bytes;
    std::string large_name;
    std::size_t large_bytes;
};

struct MemoryFigures {
    long idle_kib;
    std::size_t small_records;
    long small_kib;
    std::size_t large_records;
    long large_kib;
    std::size_t large_file_bytes;
};

struct SummaryInputs {
    // Every benchmark, in the order they were registered.
    std::vector<std::pair<std::string, Volume>> benchmarks;
    std::vector<std::string> element_names;
    std::string form_page_name;
    std::size_t form_page_records;
    RichTextSizes rich_text;
    std::optional<MemoryFigures> memory;
};

// Each benchmark's fastest time and rates, then the ratios against their targets; a figure
// whose runs were filtered out is left out.
void print_summary(std::ostream& out, const std::map<std::string, double>& seconds,
                   const SummaryInputs& inputs);

} // namespace kwo_bench
