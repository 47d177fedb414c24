// Calls that allocate, run again and again with the first, second, ... allocation failing:
// each run must return the call's usual result, write only whole blocks that the call would
// have written anyway, and give back every block and descriptor it took.
#include "capture.hpp"
#include "failing_allocator.hpp"
#include "form_file_builder.hpp"
#include "open_descriptors.hpp"
#include "rich_text_builder.hpp"
#include "text_elements.hpp"

#include "KWORenderMgmt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace kwo_test;

struct Run {
    int result;
    std::string output;
    bool failed;
    std::ptrdiff_t leaked_blocks;
    std::string next_box; // a BOX written right after the call, to see the next number
};

using Call = std::function<int(std::FILE*)>;

Run run(const Call& call, std::size_t failing_allocation) {
    Capture capture;
    const std::size_t live_before = live_allocations();
    fail_allocation(failing_allocation);
    const int result = call(capture.out());
    const bool failed = allocation_failed();
    fail_allocation(0);
    const auto leaked = static_cast<std::ptrdiff_t>(live_allocations() - live_before);
    Capture next;
    KWO_Render_Rect(next.out(), 100, 200, 500, 600, 0, 0, 10, 0, 0, 0);
    return {result, capture.text(), failed, leaked, next.text()};
}

// True when part is the reference cut after a whole block (every block starts with its
// keyword line, every other line with a dot).
bool is_whole_block_prefix(const std::string& part, const std::string& reference) {
    return reference.starts_with(part) &&
           (part.size() == reference.size() || reference[part.size()] != '.');
}

// Runs call with allocation 1, 2, ... failing until a run needs no more allocations than
// that; returns how many runs had an allocation fail.
int fail_each_allocation(const Call& call, int result_on_failure, bool check_next_number) {
    const Run reference = run(call, 0);
    int failing_runs = 0;
    for (std::size_t n = 1;; ++n) {
        const Run r = run(call, n);
        if (!r.failed) {
            EXPECT_EQ(r.output, reference.output) << "allocation " << n;
            break;
        }
        ++failing_runs;
        EXPECT_EQ(r.result, result_on_failure) << "allocation " << n;
        EXPECT_EQ(r.leaked_blocks, 0) << "allocation " << n;
        if (check_next_number) {
            EXPECT_EQ(r.next_box, reference.next_box) << "allocation " << n;
        }
        EXPECT_TRUE(is_whole_block_prefix(r.output, reference.output))
            << "allocation " << n << " wrote:\n"
            << r.output;
    }
    return failing_runs;
}

const std::string LONG_RUN(20000, 'x'); // more than a call's output holds in place

const std::string RICH_TEXT = rich_text({{a(0x40) + l(1) + tab_stops({400}), "Hello, \t"},
                                         {a(0x41), "<World> & " + LONG_RUN},
                                         {l(2), "12a"}});

TEST(AllocationFailure, RichTextLayout) {
    for (int envelope : {0, 1}) {
        const Call call = [envelope](std::FILE* out) {
            KWO_Render_InitFieldNum(0);
            return KWO_Render_RTF_String(envelope, out, static_cast<int>(RICH_TEXT.size()), 1000,
                                         2000, 0, 0, 3, 8, 0, 0, RICH_TEXT.c_str());
        };
        // The call takes its one number whether or not memory runs out.
        EXPECT_GE(fail_each_allocation(call, 0, true), 2) << "envelope " << envelope;
    }
}

TEST(AllocationFailure, FormPageRender) {
    const std::string form_name = "LONG-FORM-NAME-THAT-NEEDS-HEAP"; // no short-string buffer
    const std::string forms = form_file({
        {"FIRST-OF-TWO-FORMS-IN-THE-FILE", {end_record()}},
        {form_name,
         {rect_record(100, 200, 500, 600, 10, 0, 0), text_record(1000, 2000, 3, 8, 0, RICH_TEXT),
          arrow_record(100, 200, 0, 300, 0), text_record(1000, 4000, 3, 8, 0, RICH_TEXT),
          end_record()}},
    });
    TempDir dir;
    const std::string path = dir.write("forms.vxo", forms);
    // Were the path's existence misjudged, this file would be rendered in its place.
    dir.write(form_name + ".vxo", form_file({{form_name, {arrow_record(1, 2, 3, 4, 1)}}}));
#if defined(__linux__)
    const std::size_t descriptors = open_descriptors();
#endif
    for (int envelope : {0, 1}) {
        const Call call = [&](std::FILE* out) {
            KWO_Render_InitFieldNum(0);
            return KWO_VOXL_Render(envelope, out, 1, path.c_str(), form_name.c_str());
        };
        Capture whole;
        ASSERT_EQ(call(whole.out()), 0);
        ASSERT_EQ(text_elements(whole.text()).size(), 6u); // the form itself, all of it
        EXPECT_GE(fail_each_allocation(call, 1, false), 10) << "envelope " << envelope;
    }
#if defined(__linux__)
    EXPECT_EQ(open_descriptors(), descriptors);
#endif
}

} // namespace
