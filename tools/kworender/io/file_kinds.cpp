/*
 * Tells form files and description documents apart by their opening bytes alone, keeping no state
 * and reading nothing itself.
 */
#include "file_kinds.hpp"

#include "form_file_format.hpp"

#include <cstdint>
#include <span>

namespace kworender::io {

namespace form_format = kwo::form_format;

bool starts_as_form_file(std::string_view first) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(first.data()),
                                         first.size());
    // Fewer bytes than a record header give false before the record check runs.
    return bytes.size() >= form_format::record_header::SIZE &&
           form_format::check_fixed_record(bytes, form_format::header::LAYOUT) ==
               form_format::FixedRecordCheck::ok;
}

bool starts_as_document(std::string_view first) {
    // The first two include their line feed, so a line ending in CR LF does not match; "<?xml"
    // accepts any XML.
    for (const std::string_view start : {"FORMINFORMATION\n", "<KWOFILE>\n", "<?xml"}) {
        if (first.starts_with(start)) {
            return true;
        }
    }
    return false;
}

} // namespace kworender::io
