/*
 * Records the bytes a callback writes and takes them apart so that they can be written again in
 * two other ways. The bytes are cut into lines and blocks, neighbouring blocks are joined into
 * calls, and both replays are run and compared with the recording before it is handed out. Blocks
 * and calls are views into the recorded bytes, so those must be complete before the cutting starts
 * and must not change afterwards.
 */
#include "recorded_output.hpp"

#include "capture.hpp"

#include <charconv>
#include <stdexcept>

namespace kwo_bench {
namespace {

// ".K value" with an integer value: the printf conversion that writes value exactly as the
// library did, or nullptr when none does.
const char* number_conversion(std::string_view value, int32_t& number) {
    const char* end = value.data() + value.size();
    auto [at, error] = std::from_chars(value.data(), end, number);
    // The whole value must be one int32_t: "12a" stops at the a, an empty value or one out of
    // range reports an error, and all of these are kept as text.
    if (error != std::errc() || at != end) {
        return nullptr;
    }
    // "7" matches %d, "0007" only %04d and "07" only %02d; "007" matches none of them and is kept
    // as text.
    for (const char* conversion : {"%d", "%04d", "%02d"}) {
        char formatted[32];
        const int length = std::snprintf(formatted, sizeof formatted, conversion, number);
        if (std::string_view(formatted, static_cast<std::size_t>(length)) == value) {
            return conversion;
        }
    }
    return nullptr;
}

PrintfLine printf_line(std::string_view line) {
    PrintfLine result;
    const bool is_property = line.size() >= 3 && line[0] == '.' && line[2] == ' ';
    if (is_property) {
        const std::string_view key = line.substr(0, 3);
        const std::string_view value = line.substr(3);
        if (key == ".E " || key == ".S ") {
            result.format = std::string(key) + "%s\n";
            result.text = value;
            return result;
        }
        if (const char* conversion = number_conversion(value, result.number)) {
            result.format = std::string(key) + conversion + "\n";
            result.is_number = true;
            return result;
        }
    }
    // The line goes in as the argument, not as the format, so a percent sign in it is written as
    // it stands.
    result.format = "%s";
    result.text = std::string(line) + "\n";
    return result;
}

// The ".N" value of a block, empty for a block without one.
std::string_view field_number_of(std::string_view block) {
    const std::size_t at = block.find("\n.N ");
    if (at == std::string_view::npos) {
        return {};
    }
    // Four characters are skipped: in "BOX\n.N 0001\n" at is 3, so the value starts at 7 and ends
    // before the next line feed.
    const std::size_t start = at + 4;
    return block.substr(start, block.find('\n', start) - start);
}

// Consecutive blocks with the same field number come from one call.
void group_calls(RecordedOutput& output) {
    std::string_view last_number;
    for (std::string_view block : output.blocks) {
        const std::string_view number = field_number_of(block);
        // Two blocks without a number would compare equal as empty strings; the emptiness test
        // keeps each a call of its own.
        if (!output.calls.empty() && !number.empty() && number == last_number) {
            std::string_view& call = output.calls.back();
            // Blocks lie end to end in bytes, so a longer view from the same start takes in the
            // next one.
            call = std::string_view(call.data(), call.size() + block.size());
        } else {
            output.calls.push_back(block);
        }
        last_number = number;
    }
}

void split(RecordedOutput& output) {
    const std::string_view bytes = output.bytes;
    std::size_t block_start = 0;
    std::size_t line_start = 0;
    while (line_start < bytes.size()) {
        const std::size_t line_end = bytes.find('\n', line_start);
        if (line_end == std::string_view::npos) {
            throw std::runtime_error("recorded output does not end with a line feed");
        }
        const std::string_view line = bytes.substr(line_start, line_end - line_start);
        // A keyword line starts a block; property lines start with a dot.
        if (!line.starts_with('.') && line_start != block_start) {
            output.blocks.push_back(bytes.substr(block_start, line_start - block_start));
            block_start = line_start;
        }
        output.lines.push_back(printf_line(line));
        line_start = line_end + 1;
    }
    if (block_start < bytes.size()) {
        output.blocks.push_back(bytes.substr(block_start));
    }
    group_calls(output);
}

std::string written_by(const std::function<void(std::FILE*)>& calls) {
    kwo_test::Capture capture;
    calls(capture.out());
    return capture.text();
}

} // namespace

RecordedOutput record_output(const std::function<void(std::FILE*)>& calls) {
    RecordedOutput output;
    output.bytes = written_by(calls);
    split(output);
    if (written_by([&](std::FILE* out) { write_calls(output, out); }) != output.bytes) {
        throw std::runtime_error("the call replay differs from the library's output");
    }
    if (written_by([&](std::FILE* out) { write_lines_with_fprintf(output, out); }) !=
        output.bytes) {
        throw std::runtime_error("the fprintf replay differs from the library's output");
    }
    return output;
}

void write_calls(const RecordedOutput& output, std::FILE* out) {
    for (std::string_view call : output.calls) {
        std::fwrite(call.data(), 1, call.size(), out);
    }
}

void write_lines_with_fprintf(const RecordedOutput& output, std::FILE* out) {
    for (const PrintfLine& line : output.lines) {
        if (line.is_number) {
            std::fprintf(out, line.format.c_str(), line.number);
        } else {
            // %s stops at a zero byte, so a recording that holds one in its text fails the
            // comparison in record_output.
            std::fprintf(out, line.format.c_str(), line.text.c_str());
        }
    }
}

} // namespace kwo_bench
