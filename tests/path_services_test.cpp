/*
 * Checks that paths split into drive, directory, base name and extension, that such parts join
 * into a path again, and that names compare without regard to ASCII case. The path style is passed
 * with each split and join, so Windows rules are tested on any platform. Splitting keeps the
 * separator and the dot in the parts, while joining supplies them where they are absent, which
 * lets a caller split a path, replace the name and join it again.
 */
#include "formfile/path_services.hpp"

#include <gtest/gtest.h>

namespace {

using kwo::PathStyle;

struct SplitCase {
    const char* path;
    PathStyle style;
    const char* drive;
    const char* directory;
    const char* base_name;
    const char* extension;
};

TEST(PathServices, Split) {
    // The extension starts at the last dot after the last separator: "a.b.vxo" gives "a.b" and
    // ".vxo", while the dot in "dir.d/name" belongs to the directory. Under posix a colon and a
    // backslash are ordinary characters, so "C:\\forms\\x" is a base name.
    const SplitCase cases[] = {
        {"/forms/missing.xyz", PathStyle::posix, "", "/forms/", "missing", ".xyz"},
        {"forms/a.b.vxo", PathStyle::posix, "", "forms/", "a.b", ".vxo"},
        {"plain", PathStyle::posix, "", "", "plain", ""},
        {"dir/", PathStyle::posix, "", "dir/", "", ""},
        {"dir.d/name", PathStyle::posix, "", "dir.d/", "name", ""},
        {"C:\\forms\\x.y", PathStyle::posix, "", "", "C:\\forms\\x", ".y"},
        {"C:\\forms\\missing.xyz", PathStyle::windows, "C:", "\\forms\\", "missing", ".xyz"},
        {"c:forms/sub\\f.vxo", PathStyle::windows, "c:", "forms/sub\\", "f", ".vxo"},
        {"\\\\server\\share\\f", PathStyle::windows, "", "\\\\server\\share\\", "f", ""},
        {"D:", PathStyle::windows, "D:", "", "", ""},
        {"", PathStyle::windows, "", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        kwo::PathParts parts = kwo::split_path(c.path, c.style);
        EXPECT_EQ(parts.drive, c.drive) << c.path;
        EXPECT_EQ(parts.directory, c.directory) << c.path;
        EXPECT_EQ(parts.base_name, c.base_name) << c.path;
        EXPECT_EQ(parts.extension, c.extension) << c.path;
    }
}

TEST(PathServices, Join) {
    struct Case {
        kwo::PathParts parts;
        PathStyle style;
        const char* path;
    };
    // A separator or dot is added only where the part lacks it, and an empty directory or
    // extension adds neither. Under posix a trailing backslash is no separator, hence "a\\/b.c".
    const Case cases[] = {
        {{"C:", "\\forms\\", "FormB", "vxo"}, PathStyle::windows, "C:\\forms\\FormB.vxo"},
        {{"C:", "\\forms", "FormB", ".vxo"}, PathStyle::windows, "C:\\forms\\FormB.vxo"},
        {{"", "/forms/", "FormB", "vxo"}, PathStyle::posix, "/forms/FormB.vxo"},
        {{"", "/forms", "FormB", "vxo"}, PathStyle::posix, "/forms/FormB.vxo"},
        {{"", "", "FormB", "vxo"}, PathStyle::posix, "FormB.vxo"},
        {{"", "a/", "b", ""}, PathStyle::posix, "a/b"},
        {{"", "a\\", "b", "c"}, PathStyle::posix, "a\\/b.c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kwo::join_path(c.parts, c.style), c.path);
    }
}

TEST(PathServices, SplitThenJoinWithANewName) {
    for (auto [path, style, expected] :
         {std::tuple{"C:\\forms\\missing.xyz", PathStyle::windows, "C:\\forms\\FormB.vxo"},
          std::tuple{"/srv/forms/missing.xyz", PathStyle::posix, "/srv/forms/FormB.vxo"},
          std::tuple{"missing", PathStyle::posix, "FormB.vxo"}}) {
        kwo::PathParts parts = kwo::split_path(path, style);
        parts.base_name = "FormB";
        // Given without the dot that split_path had left in ".xyz"; join_path puts it in.
        parts.extension = "vxo";
        EXPECT_EQ(kwo::join_path(parts, style), expected);
    }
}

TEST(PathServices, CaseInsensitiveNames) {
    EXPECT_TRUE(kwo::equal_ignoring_ascii_case("forma", "FORMA"));
    EXPECT_TRUE(kwo::equal_ignoring_ascii_case("Form_1", "fORM_1"));
    EXPECT_TRUE(kwo::equal_ignoring_ascii_case("", ""));
    EXPECT_FALSE(kwo::equal_ignoring_ascii_case("FORMA", "FORMAB"));
    // '@' and '`' differ by 0x20, just as 'A' and 'a' do, so folding by that bit alone would make
    // them equal.
    EXPECT_FALSE(kwo::equal_ignoring_ascii_case("FORM@", "FORM`")); // only letters fold
    EXPECT_FALSE(kwo::equal_ignoring_ascii_case("\xC4", "\xE4"));   // not beyond ASCII
}

} // namespace
