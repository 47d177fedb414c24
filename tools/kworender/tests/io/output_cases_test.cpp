// The shared table of output cases (tests/data/output_cases.tsv) run against the tool: each
// row's setup and shell in a new folder, then its status, message, files and what is left.
#include "tests/tool_process.hpp"

#include "capture.hpp"
#include "form_file_builder.hpp"

#include <gtest/gtest.h>

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using kworender_test::run_tool;
using kworender_test::ToolOptions;

std::string read_text(const fs::path& path) {
    return kwo_test::read_file(path.string());
}

// Empty pieces are kept: "a,,b" split at "," gives "a", "" and "b", and an empty text gives one
// empty piece, so the result is never empty. The separator must not be empty, or the search would
// find it at the same place for ever.
std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
         start = at + separator.size()) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

using Row = std::map<std::string, std::string>;

// The first line that is neither empty nor a "#" line names the columns, and each later one
// becomes a row keyed by those names. A file that cannot be opened gives no rows, which the test
// at the end reports as a failure.
std::vector<Row> read_table(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> columns;
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> fields = split(line, "\t");
        if (columns.empty()) {
            columns = fields;
            continue;
        }
        // A wrong number of fields is reported, and the loop below then takes just the columns
        // that both sides have. Later row.at() calls throw for a column left out.
        EXPECT_EQ(fields.size(), columns.size()) << line;
        Row row;
        for (std::size_t i = 0; i < columns.size() && i < fields.size(); ++i) {
            row[columns[i]] = fields[i];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Compares whole words, so "tool" is not found in "tools,library".
bool listed(const std::string& list, const std::string& word) {
    const std::vector<std::string> words = split(list, ",");
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Why this machine cannot run a row that needs what, or nothing.
std::string missing_need(const std::string& needs) {
    if (needs == "-") {
        return {};
    }
    for (const std::string& need : split(needs, ",")) {
        if (need == "root" && ::geteuid() != 0) {
            return "needs root";
        }
        if (need == "protected_symlinks" &&
            (!fs::exists("/proc/sys/fs/protected_symlinks") ||
             read_text("/proc/sys/fs/protected_symlinks") != "1\n")) {
            return "fs.protected_symlinks is off here";
        }
        // The trial mount is made in a mount namespace that goes away with its shell, so the probe
        // leaves nothing mounted on the machine.
        if (need == "namespaces" &&
            std::system("unshare -m sh -c 'mount -t tmpfs kwo /mnt' 2>/dev/null") != 0) {
            return "cannot mount a tmpfs in a mount namespace here";
        }
    }
    return {};
}

// The tool's arguments for a writer, OUT last.
std::vector<std::string> writer_args(const std::string& writer, const std::string& out) {
    if (writer == "json") {
        return {"json", "doc.txt", "-o", out};
    }
    if (writer == "view") {
        return {"view", "--document", "doc.txt", "-o", out};
    }
    // Any writer name other than "json" and "view" ends here, including the "document" that
    // lay_inputs uses to make doc.txt.
    return {"render", "form.vxo", "FORMA", "FormB", "FORMA", "FormB", "-o", out};
}

// A folder holding the writers' inputs, form.vxo and doc.txt.
void lay_inputs(const fs::path& folder) {
    // The form file has to be there first: the tool is then run on it to make doc.txt, the input
    // of the other two writers.
    fs::copy_file(KWORENDER_FIXTURE_DIR "/two_forms.vxo", folder / "form.vxo");
    ToolOptions options;
    options.directory = folder.string();
    const auto run = run_tool(writer_args("document", "doc.txt"), options);
    ASSERT_EQ(run.status, 0) << run.err;
}

// What the writer writes to a new file.
const std::string& reference_output(const std::string& writer) {
    // The tool runs once per writer, and later rows reuse its bytes. The returned reference stays
    // good while other writers are added, since a map does not move its elements.
    static std::map<std::string, std::string> made;
    if (const auto found = made.find(writer); found != made.end()) {
        return found->second;
    }
    kwo_test::TempDir dir;
    const fs::path folder = dir.file("");
    lay_inputs(folder);
    ToolOptions options;
    options.directory = folder.string();
    const auto run = run_tool(writer_args(writer, "reference"), options);
    EXPECT_EQ(run.status, 0) << run.err;
    return made[writer] = read_text(folder / "reference");
}

std::string shell_quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Every path under folder, relative to it, but the inputs; links are not followed.
std::vector<std::string> paths_under(const fs::path& folder) {
    std::vector<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
        const std::string path = it->path().lexically_relative(folder).string();
        if (path != "form.vxo" && path != "doc.txt") {
            paths.push_back(path);
        }
    }
    // Directory order is unspecified, and run_row compares this list with the expected one place
    // by place.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A wildcard matches neither a slash nor a leading dot: "*.tmp" matches "a.tmp" but not "d/a.tmp"
// or ".a.tmp", so patterns must spell those out.
bool matches(const std::string& pattern, const std::string& path) {
    return ::fnmatch(pattern.c_str(), path.c_str(), FNM_PATHNAME | FNM_PERIOD) == 0;
}

// The path a check's NAME stands for: a pattern matches exactly one path under the folder.
fs::path named_path(const fs::path& folder, const std::string& name) {
    // A name without wildcards need not exist, which lets a check say that a path "is absent".
    if (name.find_first_of("*?[") == std::string::npos) {
        return fs::path(name).is_absolute() ? fs::path(name) : folder / name;
    }
    std::vector<std::string> found;
    for (const std::string& path : paths_under(folder)) {
        if (matches(name, path)) {
            found.push_back(path);
        }
    }
    EXPECT_EQ(found.size(), 1u) << name << " must match one path";
    return found.empty() ? folder / name : folder / found.front();
}

std::string expected_bytes(const std::string& parts, const std::string& document) {
    std::string bytes;
    // Splitting an empty text would give one empty part and so expect a lone line feed. Returning
    // here makes "NAME=" mean an empty file.
    if (parts.empty()) {
        return bytes;
    }
    for (const std::string& part : split(parts, "+")) {
        // Each part but DOC is a line of its own: "old+DOC" expects "old", a line feed, then the
        // writer's whole output.
        bytes += part == "DOC" ? document : part + "\n";
    }
    return bytes;
}

std::string kind_of(const fs::path& path) {
    // A link is looked at itself, so a dangling one is "link" and not "absent".
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return "absent";
    }
    if (S_ISLNK(info.st_mode)) {
        return "link";
    }
    if (S_ISFIFO(info.st_mode)) {
        return "fifo";
    }
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        return "device";
    }
    return S_ISDIR(info.st_mode) ? "folder" : "file";
}

void check_file(const fs::path& folder, const fs::path& result, const std::string& check,
                const std::string& document) {
    SCOPED_TRACE(check);
    // Cuts the check at the first place the separator occurs: the path before it, the expected
    // value after it.
    const auto name_and = [&](const std::string& separator) {
        const std::size_t at = check.find(separator);
        const std::string name = check.substr(0, at);
        const fs::path path = name == "(stdout)" ? result / "stdout" : named_path(folder, name);
        return std::make_pair(path, check.substr(at + separator.size()));
    };
    struct stat info {};
    // The order of these tests matters where a check holds more than one separator: "a -> b=c" is
    // a link to "b=c", not a file "a -> b" with contents "c".
    if (check.find(" -> ") != std::string::npos) {
        const auto [path, text] = name_and(" -> ");
        EXPECT_EQ(kind_of(path), "link");
        // With an error code, a path that is no link gives an empty target and a failed comparison
        // instead of an exception.
        std::error_code error;
        EXPECT_EQ(fs::read_symlink(path, error).string(), text);
    } else if (check.find(" is ") != std::string::npos) {
        const auto [path, kind] = name_and(" is ");
        EXPECT_EQ(kind_of(path), kind);
    } else if (check.find(" mode ") != std::string::npos) {
        const auto [path, mode] = name_and(" mode ");
        // Unlike kind_of, this follows a link, so the mode is that of its target.
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The table gives the mode in octal, and the mask keeps the set-user-ID, set-group-ID and
        // sticky bits, so "644" also demands that those are clear.
        EXPECT_EQ(info.st_mode & 07777, std::stoul(mode, nullptr, 8));
    } else if (check.find(" owner ") != std::string::npos) {
        const auto [path, owner] = name_and(" owner ");
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(std::to_string(info.st_uid) + ":" + std::to_string(info.st_gid), owner);
    } else if (check.find('=') != std::string::npos) {
        const auto [path, parts] = name_and("=");
        // Stops here for anything but a plain file: opening a FIFO to read it could wait for ever,
        // and a link must not pass for the file it leads to.
        ASSERT_EQ(kind_of(path), "file");
        EXPECT_EQ(read_text(path), expected_bytes(parts, document));
    } else {
        ADD_FAILURE() << "a check the table does not define";
    }
}

// The row works in one folder while its script, output and status lie in a sibling, so they are
// not counted among the paths left behind.
void run_row(const Row& row) {
    kwo_test::TempDir dir;
    const fs::path work = dir.file("work");
    const fs::path result = dir.file("result");
    fs::create_directories(work);
    fs::create_directories(result);
    lay_inputs(work);
    const std::string form = read_text(work / "form.vxo");
    const std::string doc = read_text(work / "doc.txt");
    std::ofstream(result / "stdout").flush();

    // The writer as one simple command: its error and status go beside the folder, named
    // relative to it, so that a mount over /tmp in the row does not hide them.
    std::string write = "#!/bin/sh\n" + shell_quoted(KWORENDER_PATH);
    std::vector<std::string> args = writer_args(row.at("writer"), "");
    // Drops the empty OUT, whose place "$1" takes in the script.
    args.pop_back();
    for (const std::string& arg : args) {
        write += " " + shell_quoted(arg);
    }
    // The status must be saved straight after the command. The script itself then ends with the
    // status of echo, so the row's shell does not see the tool's failure.
    write += " \"$1\" 2> ../result/err\necho $? > ../result/status\n";
    std::ofstream(result / "write") << write;
    fs::permissions(result / "write", fs::perms::owner_all);

    std::string shell = row.at("shell");
    // OUT goes in unquoted, so the row's shell expands it. The script's path is relative, so the
    // shell must still be in the work folder when it gets to CMD.
    shell.replace(shell.find("CMD"), 3, "../result/write " + row.at("out"));
    const std::string setup = row.at("setup") == "-" ? "" : row.at("setup") + "\n";
    ToolOptions options;
    options.tool = "/bin/sh";
    options.directory = work.string();
    options.stdout_file = (result / "stdout").string();
    options.in_child = [] {
        // Descriptors inherited from the test process are closed, so a row that names a descriptor
        // from 3 up gets just what its own shell opened.
        for (int descriptor = 3; descriptor < 1024; ++descriptor) {
            ::close(descriptor);
        }
    };
    const auto run = run_tool({"-c", setup + shell}, options);
    ASSERT_TRUE(fs::exists(result / "status")) << "the writer did not run: " << run.err;

    const std::string err = read_text(result / "err");
    EXPECT_EQ(std::stoi(read_text(result / "status")), std::stoi(row.at("status"))) << err;
    if (row.at("message") == "-") {
        EXPECT_EQ(err, "");
    } else {
        EXPECT_NE(err.find(row.at("message")), std::string::npos) << err;
        EXPECT_EQ(err.rfind("kworender: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    const std::string& document = reference_output(row.at("writer"));
    if (row.at("files") != "-") {
        for (const std::string& check : split(row.at("files"), "; ")) {
            check_file(work, result, check, document);
        }
    }
    // paths_under leaves the two inputs out, so their bytes are compared here.
    EXPECT_EQ(read_text(work / "form.vxo"), form);
    EXPECT_EQ(read_text(work / "doc.txt"), doc);
    const std::vector<std::string> left = paths_under(work);
    const std::vector<std::string> expected =
        row.at("left") == "-" ? std::vector<std::string>{} : split(row.at("left"), " ");
    // Patterns are matched by position, so a row must list them in the sorted order of the paths
    // they stand for, folders included.
    bool same = left.size() == expected.size();
    for (std::size_t i = 0; same && i < left.size(); ++i) {
        same = matches(expected[i], left[i]);
    }
    std::ostringstream found;
    for (const std::string& path : left) {
        found << path << " ";
    }
    EXPECT_TRUE(same) << "left behind: " << found.str();
}

TEST(OutputCases, EveryRowForTheToolHolds) {
    const std::vector<Row> rows = read_table(KWORENDER_OUTPUT_CASES);
    // Without this, a missing or empty table would pass with no row run.
    ASSERT_GT(rows.size(), 0u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.at("case"));
        if (row.at("for") != "all" && !listed(row.at("for"), "tool")) {
            std::printf("skipped %s: not for the tool\n", row.at("case").c_str());
            continue;
        }
        // Skipping with a message and going on leaves the remaining rows to run, where GTEST_SKIP
        // would end the whole test.
        if (const std::string why = missing_need(row.at("needs")); !why.empty()) {
            std::printf("skipped %s: %s\n", row.at("case").c_str(), why.c_str());
            continue;
        }
        run_row(row);
    }
}

} // namespace
