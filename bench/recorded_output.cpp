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
    if (error != std::errc() || at != end) {
        return nullptr;
    }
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
    result.format = "%s";
    result.text = std::string(line) + "\n";
    return result;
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
    if (written_by([&](std::FILE* out) { write_blocks(output, out); }) != output.bytes) {
        throw std::runtime_error("the block replay differs from the library's output");
    }
    if (written_by([&](std::FILE* out) { write_lines_with_fprintf(output, out); }) !=
        output.bytes) {
        throw std::runtime_error("the fprintf replay differs from the library's output");
    }
    return output;
}

void write_blocks(const RecordedOutput& output, std::FILE* out) {
    for (std::string_view block : output.blocks) {
        std::fwrite(block.data(), 1, block.size(), out);
    }
}

void write_lines_with_fprintf(const RecordedOutput& output, std::FILE* out) {
    for (const PrintfLine& line : output.lines) {
        if (line.is_number) {
            std::fprintf(out, line.format.c_str(), line.number);
        } else {
            std::fprintf(out, line.format.c_str(), line.text.c_str());
        }
    }
}

} // namespace kwo_bench
