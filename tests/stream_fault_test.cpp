// Streams whose writes fail: no call crashes or hangs, the element calls and the form page
// return their usual results, and the header and the end report the failure.
#include "capture.hpp"
#include "form_file_builder.hpp"
#include "rich_text_builder.hpp"

#include "../tools/kworender/io/stream.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace kwo_test;

using kworender::io::Stream;

[[maybe_unused]] Stream unbuffered(std::FILE* stream) {
    if (stream) {
        std::setvbuf(stream, nullptr, _IONBF, 0);
    }
    return Stream(stream);
}

// Writes a whole document (header, every kind of element, a form page, end) and returns the
// results of the header and the end.
std::pair<int, int> write_document(std::FILE* out, const std::string& form_path) {
    const int header = KWO_WriteHeader(0, out, 1, "Form", "EN", "", "");
    EXPECT_EQ(KWO_Render_Rect(out, 100, 200, 500, 600, 0, 0, 10, 0, 0, 0), 0);
    EXPECT_EQ(KWO_Render_Triangle(out, 100, 200, 0, 300, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(KWO_Render_ValueString(0, out, 400, 800, 266, 0, 0, "Total"), 0);
    const std::string text = rich_text({{a(0x40) + l(1), "Hello"}});
    EXPECT_EQ(KWO_Render_RTF_String(0, out, static_cast<int>(text.size()), 1000, 2000, 0, 0, 0, 8,
                                    0, 0, text.c_str()),
              0);
    EXPECT_EQ(KWO_VOXL_Render(0, out, 2, form_path.c_str(), "F"), 0);
    return {header, KWO_WriteEnd(0, out)};
}

TEST(StreamFault, FailingStreamsAreReportedByHeaderAndEnd) {
    TempDir dir;
    const std::string form_path = dir.write(
        "f.vxo", form_file({{"F", {rect_record(100, 200, 500, 600, 10, 0, 0), end_record()}}}));
    const std::string existing = dir.write("read-only.txt", "bytes");
    struct Case {
        const char* what;
        std::function<Stream()> open;
    };
    const Case cases[] = {
#if !defined(_WIN32)
        // Buffered: the writes fail only when the buffer goes out.
        {"/dev/full", [] { return Stream(std::fopen("/dev/full", "wb")); }},
        {"/dev/full, unbuffered", [] { return unbuffered(std::fopen("/dev/full", "wb")); }},
#endif
        {"a stream opened for reading", [&] { return Stream(std::fopen(existing.c_str(), "rb")); }},
    };
    for (const Case& c : cases) {
        const Stream stream = c.open();
        ASSERT_TRUE(stream) << c.what;
        const auto [header, end] = write_document(stream.get(), form_path);
        EXPECT_LT(header, 0) << c.what;
        EXPECT_LT(end, 0) << c.what;
    }
}

#if !defined(_WIN32)
TEST(StreamFault, AFailureAfterTheHeaderIsReportedByTheEnd) {
    TempDir dir;
    const std::string form_path = dir.write("f.vxo", form_file({{"F", {end_record()}}}));
    // Room for the header and nothing more: the elements overflow it.
    Capture reference;
    KWO_WriteHeader(0, reference.out(), 1, "Form", "EN", "", "");
    std::string room(reference.text().size() + 1, '\0');
    const Stream stream(fmemopen(room.data(), room.size(), "w"));
    ASSERT_TRUE(stream);
    const auto [header, end] = write_document(stream.get(), form_path);
    EXPECT_EQ(header, 5); // ".P 1\n"
    EXPECT_LT(end, 0);
}
#endif

} // namespace
