// Whole documents compared with reference files.
#include "capture.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

namespace {

using kwo_test::Capture;
using kwo_test::read_file;

// Both tests write this one sequence, so the two reference files differ only by what the envelope
// argument changes. A change to a call, or to the order of calls, needs both files renewed.
void write_sample_document(int envelope, FILE* out) {
    KWO_WriteHeader(envelope, out, 2, "Golden <1>", "DE", "{8f1c-u}", "{93ab-p}");
    // Starts the elements at 0001, whichever tests ran before in the same process.
    KWO_Render_InitFieldNum(0);
    KWO_Render_Rect(out, 100, 200, 500, 600, 0, 0, 10, 0, 1, 0xC0C0C0);
    KWO_Render_Rect(out, 100, 1000, 2500, 1005, 0, 0, 20, 0, 0, 0);
    KWO_Render_Triangle(out, 100, 200, 0, 300, 2, 0, 0, 0, 0);
    KWO_Render_ValueString(envelope, out, 400, 800, 266, 0, 0, "Total, \"due\"");
    KWO_Render_ValueString(envelope, out, 1200, 800, 0x2001010A, 5, 0, "12a");
    KWO_WriteEnd(envelope, out);
}

TEST(GoldenDocument, Plain) {
    Capture capture;
    write_sample_document(0, capture.out());
    EXPECT_EQ(capture.text(), read_file(KWO_TEST_DATA_DIR "/golden_plain.txt"));
}

TEST(GoldenDocument, Envelope) {
    Capture capture;
    write_sample_document(1, capture.out());
    EXPECT_EQ(capture.text(), read_file(KWO_TEST_DATA_DIR "/golden_envelope.txt"));
}

} // namespace
