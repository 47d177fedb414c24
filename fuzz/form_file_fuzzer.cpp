// Fuzz target: arbitrary bytes as a form file, rendered through KWO_VOXL_Render from a file.
//
// Input: options (bit 0 envelope mode, bit 1 find the file by the form name), page (i16), the
// form name up to a NUL (at most 40 bytes), then the form file's bytes. The library opens
// form files by path, so each run writes the bytes to a file in a temporary directory of
// this process: form.vxo, rendered by its path; or, when found by the form name (and the
// name holds no '/'), FORM_NAME.vxo, rendered from a path beside it that does not exist.
// (A fuzzing process that crashes leaves its directory behind.)
#include "document_contract.hpp"
#include "form_file_builder.hpp"
#include "fuzz_input.hpp"

#include "KWORenderMgmt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using namespace kwo_fuzz;

constexpr std::size_t MAX_NAME = 40; // longer than the 32-byte name field, to try that too

// The descriptor the next open would get: it moves up if a call leaves one open.
int lowest_free_descriptor() {
    const int fd = open("/dev/null", O_RDONLY);
    require(fd >= 0, "/dev/null to open");
    close(fd);
    return fd;
}

// What the render must return and how many element records its walk hands on, worked out
// from the bytes directly rather than through the library's reader.
struct ExpectedRender {
    int result;
    int32_t element_calls;
};

uint32_t u16_at(std::span<const uint8_t> bytes, std::size_t at) {
    return bytes[at] | static_cast<uint32_t>(bytes[at + 1]) << 8;
}

uint32_t u32_at(std::span<const uint8_t> bytes, std::size_t at) {
    return u16_at(bytes, at) | u16_at(bytes, at + 2) << 16;
}

bool equal_without_case(std::span<const uint8_t> field, std::string_view name) {
    std::size_t size = 0;
    while (size < field.size() && field[size] != 0) {
        ++size;
    }
    if (size != name.size()) {
        return false;
    }
    const auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (std::size_t k = 0; k < size; ++k) {
        if (lower(field[k]) != lower(static_cast<unsigned char>(name[k]))) {
            return false;
        }
    }
    return true;
}

ExpectedRender expected_render(std::span<const uint8_t> file, std::string_view form_name) {
    constexpr ExpectedRender NOT_OPENED{1, 0};
    if (file.size() < 6 || file[0] != 0 || file[1] != 1 || u16_at(file, 2) != 6) {
        return NOT_OPENED;
    }
    const std::size_t count = u16_at(file, 4);
    if (count == 0 || file.size() < 6 + 40 * count) {
        return NOT_OPENED;
    }
    std::size_t chosen = 0;
    for (std::size_t k = count; k-- > 0;) {
        const auto entry = file.subspan(6 + 40 * k, 40);
        if (entry[0] != 1 || entry[1] != 1 || u16_at(entry, 2) != 40) {
            return NOT_OPENED;
        }
        if (equal_without_case(entry.subspan(4, 32), form_name)) {
            chosen = k; // the first equal entry wins, so the walk goes from the back
        }
    }
    ExpectedRender walk{0, 0};
    std::size_t at = u32_at(file, 6 + 40 * chosen + 36);
    for (;;) {
        if (at > file.size() || file.size() - at < 4) {
            return {1, walk.element_calls}; // the end of the file before an ending record
        }
        const std::size_t length = u16_at(file, at + 2);
        if (length < 4 || length > file.size() - at) {
            return {1, walk.element_calls};
        }
        switch (file[at]) {
        case 2:
        case 3:
        case 5: {
            const std::size_t fields = file[at] == 2 ? 32 : file[at] == 3 ? 20 : 28;
            if (length < fields) {
                return {1, walk.element_calls};
            }
            ++walk.element_calls;
            break;
        }
        case 6:
        case 7:
        case 8:
            break;
        default:
            return walk; // end of form, or a type that is no part of a form stream
        }
        at += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const kwo_test::TempDir directory; // removed when the process exits normally
    FuzzInput in({data, size});
    const uint8_t options = in.u8();
    const bool envelope = (options & 1) != 0;
    const int page = in.i16();
    const std::span<const uint8_t> name_bytes = in.until_nul(MAX_NAME);
    const std::string form_name(name_bytes.begin(), name_bytes.end());
    const std::span<const uint8_t> file = in.rest();
    const ExpectedRender expected = expected_render(file, form_name);

    const bool by_name = (options & 2) != 0 && form_name.find('/') == std::string::npos;
    const std::string written = directory.write(by_name ? form_name + ".vxo" : "form.vxo",
                                                std::string(file.begin(), file.end()));
    const std::string path = by_name ? directory.file("missing.xyz") : written;
    const int free_descriptor = lowest_free_descriptor();
    CapturedStream capture;
    KWO_Render_InitFieldNum(0);
    const int result =
        KWO_VOXL_Render(envelope ? 1 : 0, capture.out(), page, path.c_str(), form_name.c_str());
    if (by_name) {
        std::remove(written.c_str());
    }
    require(lowest_free_descriptor() == free_descriptor, "the form file to be closed");
    require(result == 0 || result == 1, "result 0 or 1");
    require(result == expected.result, "the result the file's bytes call for");
    // A rectangle after the page must take the number after the last element call.
    KWO_Render_Rect(capture.out(), 100, 200, 500, 600, 0, 0, 10, 0, 0, 0);

    const std::vector<Element> elements = read_elements(capture.text(), envelope);
    require(elements.size() >= 2 && elements.front().keyword == "PAGE" &&
                elements.front().number('P') == page,
            "the PAGE block with the page number first");
    require(elements.back().keyword == "BOX" &&
                elements.back().field_number() == expected.element_calls + 1,
            "one field number per element record");
    // Between them, numbers rise with the records; only the TEXT runs of one text record
    // share a number.
    int32_t last = 0;
    std::string_view last_keyword = "PAGE";
    for (std::size_t k = 1; k + 1 < elements.size(); ++k) {
        const Element& element = elements[k];
        require(element.keyword != "PAGE", "one PAGE block only");
        const int32_t n = element.field_number();
        require(n > last || (n == last && element.keyword == "TEXT" && last_keyword == "TEXT"),
                "field numbers that rise by one per element call", element.value('N'));
        require(n <= expected.element_calls, "no number beyond the element calls");
        last = n;
        last_keyword = element.keyword;
    }
    return 0;
}
