// What a sequence of library calls wrote, kept so the same bytes can be written again the
// cheapest way (one fwrite per call) and the plain way (one fprintf per line).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kwo_bench {

// One line as a printf-based writer would write it: a format and its one argument.
struct PrintfLine {
    std::string format;
    bool is_number = false;
    int32_t number = 0;
    std::string text;
};

struct RecordedOutput {
    std::string bytes;
    // Each element block (a keyword line and its property lines), in order, inside bytes.
    std::vector<std::string_view> blocks;
    // What each call wrote, inside bytes: the blocks that carry one field number (every call
    // takes its own), or a block with none (a PAGE) alone.
    std::vector<std::string_view> calls;
    std::vector<PrintfLine> lines;
};

// Runs calls once on a temporary stream and keeps what they wrote. Throws when one of the
// two replays below would not write exactly the same bytes.
RecordedOutput record_output(const std::function<void(std::FILE*)>& calls);

// The floor: the recorded bytes, one fwrite per call, as a caller that had the bytes
// ready would write them.
void write_calls(const RecordedOutput& output, std::FILE* out);

// The plain way: the recorded bytes, one fprintf per line, numbers formatted by printf.
void write_lines_with_fprintf(const RecordedOutput& output, std::FILE* out);

} // namespace kwo_bench
