// A line quoted in a message shows {...} where a GUID stood, whatever shape the line has.
#include "document/hidden_guids.hpp"

#include <gtest/gtest.h>

namespace {

using kworender::document::with_guids_hidden;
using kworender::document::with_text_hidden;

TEST(HiddenGuids, HidesWhatFollowsAnOpeningGuidTag) {
    const std::pair<const char*, const char*> lines[] = {
        {"\t<userGUID>{S3CRET}</userGUID>", "\t<userGUID>{...}</userGUID>"},
        {"\t<passwordGUID>{S3CRET", "\t<passwordGUID>{...}"},
        {"\t<PasswordGuid>S3CRET</x>", "\t<PasswordGuid>{...}</x>"},
        {"<userGUID>a</userGUID><passwordGUID>b</passwordGUID>",
         "<userGUID>{...}</userGUID><passwordGUID>{...}</passwordGUID>"},
        {"<userGUID></userGUID>", "<userGUID>{...}</userGUID>"},
        {"<userGUID>", "<userGUID>{...}"},
        // A closing tag hides nothing after it, and a line without a tag stays as it is.
        {"</userGUID>S3CRET", "</userGUID>S3CRET"},
        {".E GUID> and <b>", ".E GUID> and <b>"},
        {".E <b>GUID> x", ".E <b>GUID> x"},
        {"FORMINFORMATION", "FORMINFORMATION"},
        {"", ""},
    };
    for (const auto& [line, shown] : lines) {
        EXPECT_EQ(with_guids_hidden(line), shown) << line;
    }
}

// The envelope's first lines, however damaged: only tags and spaces show.
TEST(HiddenGuids, ShowsOnlyTheTagsOfALineThatMayHoldAGuid) {
    const std::pair<const char*, const char*> lines[] = {
        {"\t<userGUID>{S3CRET}</userGUID>", "\t<userGUID>{...}</userGUID>"},
        {"\t<passwordGUI>{S3CRET}</passwordGUID>", "\t<passwordGUI>{...}</passwordGUID>"},
        {"\t<passwordGUID >{S3CRET}</passwordGUID>", "\t{...} {...}</passwordGUID>"},
        {"\t<passwordGUID{S3CRET}</passwordGUID>", "\t{...}</passwordGUID>"},
        {"\tS3CRET S3CRET", "\t{...} {...}"},
        {"<a><>S3CRET<b", "<a>{...}"},
        {"\t<DATA>", "\t<DATA>"},
        {"", ""},
    };
    for (const auto& [line, shown] : lines) {
        EXPECT_EQ(with_text_hidden(line), shown) << line;
    }
}

} // namespace
