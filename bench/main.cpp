// Benchmarks of the element exports, form page rendering and rich text layout, each beside
// the cheapest way to write the same bytes, with the ratios printed at the end.
//
// Every run writes to /dev/null opened with fopen: the kernel drops the bytes without
// copying them anywhere, so what is measured is the cost of making the bytes and handing
// them to stdio, which is all the library controls. A file on disk would add the same page
// cache cost to both sides of every ratio and only blur it.
#include "peak_rss.hpp"
#include "ratio_summary.hpp"
#include "recorded_output.hpp"
#include "workloads.hpp"

#include "form_file_builder.hpp"

#include "../tools/kworender/io/stream.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

namespace {

using namespace kwo_bench;

constexpr std::size_t FORM_PAGE_RECORDS = 100'000;
constexpr std::size_t MEMORY_SMALL_RECORDS = 10'000;
constexpr std::size_t MEMORY_LARGE_RECORDS = 1'000'000;
constexpr std::size_t RICH_TEXT_SMALL = 64 * 1024;
constexpr std::size_t RICH_TEXT_LARGE = 1024 * 1024;

kworender::io::Stream null_stream(std::fopen("/dev/null", "wb"));

double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

// Registers a benchmark that runs body on /dev/null, with elements and bytes per second as
// counters, and lists it for the summary.
void add_benchmark(SummaryInputs& summary, const std::string& name, const RecordedOutput& output,
                   std::function<void(std::FILE*)> body, std::size_t input_bytes = 0) {
    const Volume volume{output.blocks.size(), output.bytes.size(), input_bytes};
    summary.benchmarks.emplace_back(name, volume);
    benchmark::RegisterBenchmark(name.c_str(), [volume, body](benchmark::State& state) {
        for (auto _ : state) {
            body(null_stream.get());
        }
        using benchmark::Counter;
        const auto rate = [](std::size_t count, Counter::OneK one_k) {
            return Counter(static_cast<double>(count), Counter::kIsIterationInvariantRate, one_k);
        };
        state.counters["elements"] = rate(volume.elements, Counter::kIs1000);
        state.counters["out_bytes"] = rate(volume.output_bytes, Counter::kIs1024);
        if (volume.input_bytes != 0) {
            state.counters["in_bytes"] = rate(volume.input_bytes, Counter::kIs1024);
        }
    })->ComputeStatistics("min", fastest);
}

// The library's calls, and the floor and the plain way writing the bytes they wrote.
void add_library_floor_and_fprintf(SummaryInputs& summary, const Workload& workload,
                                   const RecordedOutput& output) {
    add_benchmark(summary, workload.name + "/library", output, workload.run);
    add_benchmark(summary, workload.name + "/floor", output,
                  [&output](std::FILE* out) { write_calls(output, out); });
    add_benchmark(summary, workload.name + "/fprintf", output,
                  [&output](std::FILE* out) { write_lines_with_fprintf(output, out); });
    if (workload.by_hand) {
        if (record_output(workload.by_hand).bytes != output.bytes) {
            throw std::runtime_error(workload.name + ": the lean C rewrite writes other bytes");
        }
        add_benchmark(summary, workload.name + "/lean_c", output, workload.by_hand);
    }
}

// The form page beside its baseline: the whole file read with one fread, then the floor.
void add_form_page(SummaryInputs& summary, const Workload& workload, const RecordedOutput& output,
                   const std::string& path) {
    add_benchmark(summary, workload.name + "/library", output, workload.run);
    const auto file_size = static_cast<std::size_t>(std::filesystem::file_size(path));
    auto buffer = std::make_shared<std::vector<char>>(file_size);
    add_benchmark(summary, workload.name + "/fread+floor", output,
                  [&output, path, buffer](std::FILE* out) {
                      kworender::io::Stream file(std::fopen(path.c_str(), "rb"));
                      if (!file || std::fread(buffer->data(), buffer->size(), 1, file.get()) != 1) {
                          throw std::runtime_error("cannot read " + path);
                      }
                      write_calls(output, out);
                  });
}

MemoryFigures measure_memory(const kwo_test::TempDir& dir) {
    const std::string small = dir.file("memory-small.vxo");
    const std::string large = dir.file("memory-large.vxo");
    write_form_file(small, MEMORY_SMALL_RECORDS);
    write_form_file(large, MEMORY_LARGE_RECORDS);
    return {
        peak_rss_kib_of_render(""),    MEMORY_SMALL_RECORDS,
        peak_rss_kib_of_render(small), MEMORY_LARGE_RECORDS,
        peak_rss_kib_of_render(large), static_cast<std::size_t>(std::filesystem::file_size(large))};
}

// Short repetitions in a random order across all benchmarks, of which the summary takes
// the fastest: a library run and its baselines then meet the same moments of a shared
// machine's load. Options given on the command line come later and win.
std::vector<char*> with_default_options(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=10";
    static char min_time[] = "--benchmark_min_time=0.05";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates_only[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> arguments{argv[0], repetitions, min_time, interleaving, aggregates_only};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(nullptr);
    return arguments;
}

int run(int given_argc, char** given_argv) {
    std::vector<char*> arguments = with_default_options(given_argc, given_argv);
    int argc = static_cast<int>(arguments.size() - 1);
    char** argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    if (!null_stream) {
        std::cerr << "cannot open /dev/null\n";
        return 1;
    }
    kwo_test::TempDir dir;
    // Recorded outputs and workloads stay where they are: the benchmarks refer to them.
    std::deque<Workload> workloads;
    std::deque<RecordedOutput> outputs;
    SummaryInputs summary{};

    for (Workload& workload : element_workloads()) {
        summary.element_names.push_back(workload.name);
        const Workload& kept = workloads.emplace_back(std::move(workload));
        add_library_floor_and_fprintf(summary, kept, outputs.emplace_back(record_output(kept.run)));
    }

    const std::string form_path = dir.file("form-page.vxo");
    write_form_file(form_path, FORM_PAGE_RECORDS);
    const Workload& form_page = workloads.emplace_back(form_page_workload("form_page", form_path));
    add_form_page(summary, form_page, outputs.emplace_back(record_output(form_page.run)),
                  form_path);
    summary.form_page_name = form_page.name;
    summary.form_page_records = FORM_PAGE_RECORDS;

    const std::string small_text = generated_rich_text(RICH_TEXT_SMALL);
    const std::string large_text = generated_rich_text(RICH_TEXT_LARGE);
    summary.rich_text = {"rich_text_64KiB", small_text.size(), "rich_text_1MiB", large_text.size()};
    for (const auto& [name, text] : {std::pair{summary.rich_text.small_name, small_text},
                                     std::pair{summary.rich_text.large_name, large_text}}) {
        const Workload& layout = workloads.emplace_back(rich_text_workload(name, text));
        add_benchmark(summary, name + "/library", outputs.emplace_back(record_output(layout.run)),
                      layout.run, text.size());
    }

    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(null_stream.get());
    summary.memory = measure_memory(dir);
    print_summary(std::cout, reporter.seconds(), summary);
    benchmark::Shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], RENDER_ONCE_OPTION) == 0) {
        return render_once(argv[2]);
    }
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "kwo_bench: " << error.what() << '\n';
        return 1;
    }
}
