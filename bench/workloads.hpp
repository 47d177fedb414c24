// The calls each benchmark makes, on generated but fixed inputs, so every run writes the
// same bytes.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kwo_bench {

// One benchmark iteration's calls; each starts from field number 0, so it writes the same
// bytes every time.
struct Workload {
    std::string name;
    std::function<void(std::FILE*)> run;
    // The same calls written by a lean C rewrite, for the workloads that have one.
    std::function<void(std::FILE*)> by_hand = {};
};

// A batch of calls per element export: BOX and LINE rectangles, arrows, value strings, and a
// typical rich text string (a few blocks with a tab and an attribute change) in plain and in
// envelope mode.
std::vector<Workload> element_workloads();

// One rich text string of at most size bytes, many lines of the same mix of blocks.
std::string generated_rich_text(std::size_t size);

// The calls that lay text out once.
Workload rich_text_workload(std::string name, std::string text);

// Writes a form file with one form, FORMA, of record_count mixed element records (boxes,
// lines, texts, arrows and a few skipped records) and an end record.
void write_form_file(const std::string& path, std::size_t record_count);

// The calls that render FORMA from path as page 1.
Workload form_page_workload(std::string name, std::string path);

} // namespace kwo_bench
