// Documents written by the library itself through its public exports, for the reader's
// tests: the sample form as a page, and a document whose strings hold every byte.
#pragma once

#include "capture.hpp"
#include "form_file_builder.hpp"
#include "sample_form.hpp"

#include "KWORenderMgmt.h"

#include <string>
#include <vector>

namespace kworender_test {

inline constexpr int PLAIN = 0;
inline constexpr int ENVELOPE = 1;

// Header, the sample form as page 01 (and, with two_pages, again as page 02), end.
inline std::string sample_document(int envelope, bool two_pages = false) {
    kwo_test::TempDir dir;
    const std::string path = dir.write("sample.vxo", sample_form_file());
    kwo_test::Capture capture;
    KWO_WriteHeader(envelope, capture.out(), two_pages ? 2 : 1, "Form A-7", "EN", "{user-guid}",
                    "{password-guid}");
    KWO_Render_InitFieldNum(0);
    KWO_VOXL_Render(envelope, capture.out(), 1, path.c_str(), SAMPLE_FORM_NAME);
    if (two_pages) {
        KWO_VOXL_Render(envelope, capture.out(), 2, path.c_str(), SAMPLE_FORM_NAME);
    }
    KWO_WriteEnd(envelope, capture.out());
    return capture.text();
}

// Every byte from 0x01 to 0xFF once.
inline std::string every_byte() {
    std::string bytes;
    for (int c = 1; c < 256; ++c) {
        bytes += static_cast<char>(c);
    }
    return bytes;
}

// Every byte in the header strings, the GUIDs and a value string, written by a host that
// places its elements without a PAGE block.
inline std::string every_byte_document(int envelope) {
    const std::string bytes = every_byte();
    kwo_test::Capture capture;
    KWO_WriteHeader(envelope, capture.out(), 1, bytes.c_str(), bytes.c_str(), bytes.c_str(),
                    bytes.c_str());
    KWO_Render_InitFieldNum(0);
    KWO_Render_ValueString(envelope, capture.out(), 400, 800, 5, 0, 0, bytes.c_str());
    KWO_WriteEnd(envelope, capture.out());
    return capture.text();
}

struct Source {
    std::string name;
    std::string text;
};

// Every document of these tests that the library wrote: the library's own golden files and
// the documents above.
inline std::vector<Source> library_documents() {
    std::vector<Source> sources;
    for (const char* name : {"golden_plain.txt", "golden_envelope.txt", "typical_page_plain.txt",
                             "typical_page_envelope.txt", "c_host_expected.txt"}) {
        sources.push_back({name, kwo_test::read_file(std::string(KWO_TEST_DATA_DIR "/") + name)});
    }
    sources.push_back({"sample, plain", sample_document(PLAIN)});
    sources.push_back({"sample, envelope", sample_document(ENVELOPE)});
    sources.push_back({"sample, two pages", sample_document(PLAIN, true)});
    sources.push_back({"every byte, plain", every_byte_document(PLAIN)});
    sources.push_back({"every byte, envelope", every_byte_document(ENVELOPE)});
    return sources;
}

} // namespace kworender_test
