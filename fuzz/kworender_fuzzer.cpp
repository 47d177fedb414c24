// Fuzz target: the host tool's two readers of outside bytes. An input that starts with a NUL
// (as every form file does, its header being type 0) is a form file: it is decoded, listed
// and dumped. Any other input is a build source. Either way the round trip must hold: a form
// file that decodes dumps to a source that builds back to the very same bytes.
#include "document_contract.hpp"

#include "formfile/form_dump.hpp"
#include "formfile/form_file_reader.hpp"
#include "formfile/form_list.hpp"
#include "source/form_source_builder.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

using namespace kworender;

// A form file rejected by its header or directory checks is a fine outcome; anything else
// thrown is a fault and reaches libFuzzer as a crash.
std::optional<DecodedFormFile> decode_or_reject(const Bytes& bytes) {
    try {
        return decode_form_file(FormBytes(bytes));
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

void check_round_trip(const DecodedFormFile& file, const Bytes& bytes) {
    list_form_file(file);
    const Dump dump = dump_form_file(file);
    Bytes rebuilt;
    try {
        rebuilt = build_form_file(dump.source);
    } catch (const FormatError& error) {
        kwo_fuzz::contract_violated("a dump builds", error.what());
    }
    kwo_fuzz::require(rebuilt == bytes, "a dump builds back to the same bytes");
    for (const DirEntry& entry : file.directory) {
        dump_one_form(file, entry);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    if (size > 0 && data[0] == 0) {
        if (const std::optional<DecodedFormFile> file = decode_or_reject(bytes)) {
            check_round_trip(*file, bytes);
        }
        return 0;
    }
    Bytes built;
    try {
        built = build_form_file({reinterpret_cast<const char*>(data), size});
    } catch (const FormatError&) {
        return 0; // a source error, reported with its line by the tool
    }
    if (const std::optional<DecodedFormFile> file = decode_or_reject(built)) {
        check_round_trip(*file, built);
    }
    return 0;
}
