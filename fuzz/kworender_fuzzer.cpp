// Fuzz target: the host tool's two readers of outside bytes. An input that starts with a NUL
// (as every form file does, its header being type 0) is a form file: it is decoded, listed
// and dumped. Any other input is a build source. Either way the round trip must hold: a form
// file that decodes dumps to a source that builds back to the very same bytes. And the tool
// must agree with the library on the form file (library_agreement.hpp), for the first few
// forms by name and for a name the directory does not hold.
#include "document_contract.hpp"
#include "form_file_builder.hpp"
#include "library_agreement.hpp"

#include "formfile/form_file_reader.hpp"
#include "formfile/form_list.hpp"
#include "formsource/form_dump.hpp"
#include "formsource/form_source_builder.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

using namespace kworender::formfile;
using namespace kworender::formsource;
using namespace kworender::io;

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
    for (const DirectoryEntry& entry : file.directory) {
        dump_one_form(file, entry);
    }
}

constexpr std::size_t AGREEMENT_FORMS = 8;

void check_agreement(const std::optional<DecodedFormFile>& file, const Bytes& bytes) {
    static const kwo_test::TempDir directory; // removed when the process exits normally
    const std::string path = directory.write("form.vxo", std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> names{"\x01 no such form"};
    if (file) {
        for (std::size_t k = 0; k < file->directory.size() && k < AGREEMENT_FORMS; ++k) {
            names.push_back(file->directory[k].name);
        }
    }
    for (const std::string& name : names) {
        const kworender_agreement::LibraryPage page = kworender_agreement::render_page(path, name);
        if (auto differs = kworender_agreement::disagreement(file ? &*file : nullptr, name, page)) {
            kwo_fuzz::contract_violated("the tool agrees with the library", *differs);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Bytes bytes(data, data + size);
    if (size > 0 && data[0] == 0) {
        const std::optional<DecodedFormFile> file = decode_or_reject(bytes);
        if (file) {
            check_round_trip(*file, bytes);
        }
        check_agreement(file, bytes);
        return 0;
    }
    Bytes built;
    try {
        built = build_form_file({reinterpret_cast<const char*>(data), size});
    } catch (const FormatError&) {
        return 0; // a source error, reported with its line by the tool
    }
    const std::optional<DecodedFormFile> file = decode_or_reject(built);
    if (file) {
        check_round_trip(*file, built);
    }
    check_agreement(file, built);
    return 0;
}
