/*
 * Collects the CPU time of each benchmark while the library runs them, then turns the times into
 * ratios with a verdict against fixed targets. RecordingReporter fills a map from benchmark name
 * to seconds per iteration, and print_summary reads that map after the run. The two sides of a
 * ratio are found by name suffix, such as "/library" and "/floor", so the names used at
 * registration must match those here. A ratio that lacks one of its times is left out instead of
 * being reported as missed.
 */
#include "ratio_summary.hpp"

#include <cstdio>
#include <string_view>

namespace kwo_bench {
namespace {

// What each element workload may cost over its floor. Rich text does the layout on top of
// its elements, so it gets more room.
struct ElementTarget {
    std::string_view name;
    double max_over_floor;
};
// Names must equal the workload names exactly; a workload that is not listed gets the default
// limit.
constexpr ElementTarget ELEMENT_TARGETS[] = {
    {"rect_box", 1.5},     {"rect_line", 1.5},  {"triangle", 1.5},
    {"value_string", 1.4}, {"rtf_string", 3.3}, {"rtf_string_envelope", 3.3},
};
constexpr double ELEMENT_DEFAULT_MAX_OVER_FLOOR = 1.5;
constexpr double ELEMENT_MIN_OVER_FPRINTF = 3.0;
constexpr double FORM_PAGE_MAX_OVER_BASELINE = 2.0;
constexpr double RICH_TEXT_MAX_PER_BYTE_GROWTH = 1.05;
// A reader that kept records would grow by a good part of the larger file; its own buffer
// (64 KiB) and the FILE's fit well inside this.
constexpr long MEMORY_MAX_GROWTH_KIB = 1024;

// Treats a time of zero or less as absent, because callers divide by the result.
std::optional<double> find(const std::map<std::string, double>& seconds, const std::string& name) {
    const auto it = seconds.find(name);
    if (it == seconds.end() || it->second <= 0) {
        return std::nullopt;
    }
    return it->second;
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

// Formats through printf-style varargs, so each value must match its conversion, and a std::string
// has to be passed as c_str(). Text beyond 255 characters is cut off.
void line(std::ostream& out, const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    out << text << '\n';
}

// Prints throughput from the volume of one iteration: 100,000 elements in 0.002 s are 50 M
// elements/s. Benchmarks without a recorded time, for instance those filtered out, get no row.
void print_figures(std::ostream& out, const std::map<std::string, double>& seconds,
                   const std::vector<std::pair<std::string, Volume>>& benchmarks) {
    line(out, "%-34s %13s %13s %10s %10s", "Fastest repetition", "us/iteration", "M elements/s",
         "out MiB/s", "in MiB/s");
    constexpr double MIB = 1024.0 * 1024.0;
    for (const auto& [name, volume] : benchmarks) {
        const auto time = find(seconds, name);
        if (!time) {
            continue;
        }
        const double elements = static_cast<double>(volume.elements) / *time / 1e6;
        const double output = static_cast<double>(volume.output_bytes) / *time / MIB;
        // Zero input bytes means that no input size was given, so the last column stays empty.
        if (volume.input_bytes == 0) {
            line(out, "  %-32s %13.1f %13.2f %10.0f", name.c_str(), *time * 1e6, elements, output);
        } else {
            line(out, "  %-32s %13.1f %13.2f %10.0f %10.0f", name.c_str(), *time * 1e6, elements,
                 output, static_cast<double>(volume.input_bytes) / *time / MIB);
        }
    }
}

double max_over_floor(std::string_view name) {
    for (const ElementTarget& target : ELEMENT_TARGETS) {
        if (target.name == name) {
            return target.max_over_floor;
        }
    }
    return ELEMENT_DEFAULT_MAX_OVER_FLOOR;
}

void print_element_ratios(std::ostream& out, const std::map<std::string, double>& seconds,
                          const std::vector<std::string>& names) {
    line(out,
         "Element writers: library / floor (floor: one fwrite per call; target), fprintf / "
         "library (target >= %.1f)",
         ELEMENT_MIN_OVER_FPRINTF);
    for (const std::string& name : names) {
        const auto library = find(seconds, name + "/library");
        const auto floor = find(seconds, name + "/floor");
        const auto plain = find(seconds, name + "/fprintf");
        if (!library || !floor || !plain) {
            continue;
        }
        // The two ratios point opposite ways: lower is better over the floor, higher is better
        // against fprintf. With library 3 us, floor 2 us and fprintf 12 us they are 1.50 and 4.00,
        // and both meet the targets for rect_box.
        const double over_floor = *library / *floor;
        const double over_plain = *plain / *library;
        const double target = max_over_floor(name);
        // The verdict uses the unrounded ratio, so 1.504 against a limit of 1.5 prints as 1.50 and
        // MISSED.
        line(out, "  %-22s %6.2f (<= %.1f) %-6s   %6.2f  %s", name.c_str(), over_floor, target,
             verdict(over_floor <= target), over_plain,
             verdict(over_plain >= ELEMENT_MIN_OVER_FPRINTF));
        // Only workloads with a hand-written version have this time; it is shown for comparison
        // and gets no verdict.
        if (const auto by_hand = find(seconds, name + "/lean_c")) {
            line(out, "    %-20s %6.2f over the floor; library / lean C %.2f", "a lean C rewrite",
                 *by_hand / *floor, *library / *by_hand);
        }
    }
}

void print_form_page_ratio(std::ostream& out, const std::map<std::string, double>& seconds,
                           const SummaryInputs& inputs) {
    const std::string& name = inputs.form_page_name;
    const auto library = find(seconds, name + "/library");
    const auto baseline = find(seconds, name + "/fread+floor");
    if (!library || !baseline) {
        return;
    }
    const double ratio = *library / *baseline;
    line(out,
         "Form page of %zu records: library / (one fread + floor, one fwrite per record) %.2f "
         "(target <= %.1f) %s",
         inputs.form_page_records, ratio, FORM_PAGE_MAX_OVER_BASELINE,
         verdict(ratio <= FORM_PAGE_MAX_OVER_BASELINE));
}

// Compares cost per byte instead of total time, so linear layout gives about 1 whatever the two
// sizes are. For example, 65,536 bytes in 655.36 us is 10 ns per byte; 10.5 ns at the large size
// would give 1.05.
void print_rich_text_ratio(std::ostream& out, const std::map<std::string, double>& seconds,
                           const RichTextSizes& sizes) {
    const auto small = find(seconds, sizes.small_name + "/library");
    const auto large = find(seconds, sizes.large_name + "/library");
    if (!small || !large) {
        return;
    }
    const double small_per_byte = *small / static_cast<double>(sizes.small_bytes) * 1e9;
    const double large_per_byte = *large / static_cast<double>(sizes.large_bytes) * 1e9;
    const double ratio = large_per_byte / small_per_byte;
    line(out,
         "Rich text: %.2f ns per input byte at %zu bytes, %.2f at %zu bytes: %.2f "
         "(target <= %.2f) %s",
         small_per_byte, sizes.small_bytes, large_per_byte, sizes.large_bytes, ratio,
         RICH_TEXT_MAX_PER_BYTE_GROWTH, verdict(ratio <= RICH_TEXT_MAX_PER_BYTE_GROWTH));
}

void print_memory(std::ostream& out, const MemoryFigures& m) {
    // Subtracting the two peaks cancels what both processes need regardless of record count. The
    // idle figure is printed for context and plays no part in the verdict.
    const long growth = m.large_kib - m.small_kib;
    line(out,
         "Peak resident size of a form page render: %ld KiB at %zu records, %ld KiB at %zu "
         "records (file of %zu KiB); a process that renders nothing: %ld KiB",
         m.small_kib, m.small_records, m.large_kib, m.large_records, m.large_file_bytes / 1024,
         m.idle_kib);
    // The limit itself counts as missed here, unlike the ratio targets, which accept equality.
    line(out, "  growth %ld KiB (target: flat, under %ld KiB) %s", growth, MEMORY_MAX_GROWTH_KIB,
         verdict(growth < MEMORY_MAX_GROWTH_KIB));
}

} // namespace

// Keeps one time per benchmark, chosen by rank, then hands all runs on to the console reporter.
void RecordingReporter::ReportRuns(const std::vector<Run>& reports) {
    for (const Run& run : reports) {
        // The fastest repetition when there are several: load from elsewhere on the machine
        // only ever adds time. Then the median, then the single run.
        int rank = 0;
        if (run.run_type == Run::RT_Aggregate) {
            // Other aggregates, such as the mean or standard deviation, get -1 and are never
            // recorded.
            rank = run.aggregate_name == "min" ? 2 : run.aggregate_name == "median" ? 1 : -1;
        }
        // The function name carries no repetition or aggregate suffix, so every report of a
        // benchmark lands on the one key that the summary looks up.
        const std::string& name = run.run_name.function_name;
        const auto known = rank_.find(name);
        // A lower rank never replaces a higher one, whatever the order of arrival. Equal ranks do
        // overwrite, so with single runs alone the last repetition stays.
        if (run.error_occurred || rank < 0 || (known != rank_.end() && known->second > rank)) {
            continue;
        }
        // The adjusted time is per iteration in the run's own unit; dividing by the multiplier
        // gives seconds, so 5 ms becomes 5 / 1000 = 0.005. Benchmarks with different units can
        // then be compared.
        seconds_[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        rank_[name] = rank;
    }
    // Without this call the usual console table would not appear.
    ConsoleReporter::ReportRuns(reports);
}

// Call this after the benchmarks have run, since it only reads the times already recorded. The
// memory part is optional and is skipped when no figures were taken.
void print_summary(std::ostream& out, const std::map<std::string, double>& seconds,
                   const SummaryInputs& inputs) {
    out << '\n';
    print_figures(out, seconds, inputs.benchmarks);
    out << "\nRatios of CPU time per iteration, taken in this run\n";
    print_element_ratios(out, seconds, inputs.element_names);
    print_form_page_ratio(out, seconds, inputs);
    print_rich_text_ratio(out, seconds, inputs.rich_text);
    if (inputs.memory) {
        print_memory(out, *inputs.memory);
    }
}

} // namespace kwo_bench
