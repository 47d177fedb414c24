// kworender on large inputs, each command timed beside the plain Unix tool that does the least
// the same job needs (wc -l, cat, GNU diff), its peak memory taken, and crafted inputs that
// once took time growing with the square of their size run at two sizes. Every figure is a
// whole process, started as a user starts it: the documents are built with `kworender build`
// and `render` first.
//
//   kwo_tool_bench KWORENDER [--quick]
//
// --quick runs small sizes only, so that CI keeps the benchmark working in seconds.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// Runs other programs as child processes and turns their wall time, peak memory and exit status
// into a printed report. start spawns a child and finish reaps it; run, first_byte_seconds and
// fastest are built on that pair, and the write_ functions make the inputs. main first fills one
// SizeFigures per document size and prints them as a table, then times the crafted inputs, each at
// two sizes. Order matters, because later commands read files that earlier ones left in the shared
// temporary directory. An exit status that fastest does not expect throws, which cuts the report
// short, removes the directory and makes main return 1.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// What finish learned about one child that has ended. When fastest returns one, the fields come
// from different runs: the lowest time, the highest peak and the last status.
struct Run {
    double seconds = 0;
    long peak_kib = 0; // the child's peak resident size
    int status = 0;
};

using Clock = std::chrono::steady_clock;

// Starts argv with standard input from stdin_path, standard output sent to stdout_path, or to
// the descriptor stdout_fd when it is not -1, and standard error to /dev/null.
pid_t start(const std::vector<std::string>& argv, const std::string& stdout_path, int stdout_fd,
            const std::string& stdin_path) {
    // The pointers borrow the strings in argv, so argv must stay unchanged until posix_spawnp has
    // returned. The const_cast is there because the spawn interface takes char* const[], though it
    // does not write to the strings.
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    // The argument array has no count of its own; the null pointer marks its end.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child in the order they are added, before the new program
    // starts, so the parent's own descriptors stay as they are.
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
    if (stdout_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
        // After the dup2 the child holds the pipe's write end twice. Closing the original leaves
        // descriptor 1 as its one copy, so the pipe ends when the child closes its output or
        // exits.
        posix_spawn_file_actions_addclose(&actions, stdout_fd);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // The child's own error messages are dropped, so a failure shows up through its exit status
    // alone.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp looks up a name without a slash in PATH, which is how wc, cat, diff, jq and
    // python3 are found. It returns an error number instead of setting errno, hence the comparison
    // with 0.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for one child and gathers its figures. started must be taken before the child is spawned,
// so that the time covers process start, the work and the exit. name is used for the error
// message.
Run finish(pid_t pid, const std::string& name, Clock::time_point started) {
    int status = 0;
    rusage usage{};
    // wait4 gives the resource usage of this one child. getrusage with RUSAGE_CHILDREN would give
    // the largest peak among the children waited for so far, so a small process run after a big
    // one would show the big one's figure.
    if (wait4(pid, &status, 0, &usage) != pid) {
        throw std::runtime_error("cannot wait for " + name);
    }
    Run result;
    result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // Linux gives ru_maxrss in KiB, the unit that mib expects.
    result.peak_kib = usage.ru_maxrss;
    // The shell's convention: a child that exits with 1 gives 1, and one killed by signal 9 gives
    // 128 + 9 = 137. A crash therefore can't pass for one of the small exit codes that callers
    // accept.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Runs argv with standard output sent to /dev/null (or to stdout_path), standard input from
// /dev/null (or stdin_path), standard error to /dev/null.
Run run(const std::vector<std::string>& argv, const std::string& stdout_path = "/dev/null",
        const std::string& stdin_path = "/dev/null") {
    // The clock is read before start is called, so the cost of spawning is part of the figure for
    // the tool and for the program it is compared with alike.
    const auto started = Clock::now();
    return finish(start(argv, stdout_path, -1, stdin_path), argv[0], started);
}

// The seconds from the start of argv to the first byte of its standard output, read from a
// pipe, which is then read to its end.
double first_byte_seconds(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    const auto started = Clock::now();
    const pid_t pid = start(argv, "", out[1], "/dev/null");
    // The parent has to give up its copy of the write end before reading. While it is open, read
    // would not report the end of the stream after the child exits, and the loop below would wait
    // forever.
    close(out[1]);
    char buffer[1 << 16];
    double first = -1;
    ssize_t got = 0;
    // Reading goes on after the first byte has been timed, because a child that fills the pipe
    // with nobody reading would block and not reach its exit, for which finish waits.
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) {
        if (first < 0) {
            first = std::chrono::duration<double>(Clock::now() - started).count();
        }
    }
    close(out[0]);
    if (finish(pid, argv[0], started).status != 0) {
        throw std::runtime_error("unexpected exit status: " + argv[0]);
    }
    return first;
}

// Each repeat runs the command to its end, although only the delay before its first output is
// kept, so this takes about as long as timing the whole command repeats times.
double fastest_first_byte(const std::vector<std::string>& argv, int repeats) {
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        best = std::min(best, first_byte_seconds(argv));
    }
    return best;
}

// The fastest of repeats runs (load only ever adds time); the status must be one of ok.
Run fastest(const std::vector<std::string>& argv, int repeats, std::vector<int> ok = {0},
            const std::string& stdout_path = "/dev/null",
            const std::string& stdin_path = "/dev/null") {
    Run best;
    // A start value larger than any real time, so the first run replaces it.
    best.seconds = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const Run each = run(argv, stdout_path, stdin_path);
        // The status is checked on each repeat, before its time counts, so a command that fails
        // fast can't win as the fastest. For diff the callers pass {1}, the status for inputs that
        // differ: a diff that finds the two files equal, and exits with 0, is an error here too.
        if (std::find(ok.begin(), ok.end(), each.status) == ok.end()) {
            std::string line;
            for (const std::string& arg : argv) {
                line += arg + ' ';
            }
            throw std::runtime_error("unexpected exit status " + std::to_string(each.status) +
                                     ": " + line);
        }
        if (each.seconds < best.seconds) {
            best.seconds = each.seconds;
        }
        // Time takes the minimum but memory the maximum: a peak is held against a limit, so the
        // worst run is the one to show.
        best.peak_kib = std::max(best.peak_kib, each.peak_kib);
        best.status = each.status;
    }
    return best;
}

// A form of n records in every ten: three boxes, a line, two arrows, three one-block texts
// and a box more; changed_every > 0 moves every changed_every-th record by ten page units.
void write_form_source(const fs::path& path, std::size_t n, std::size_t changed_every) {
    std::ofstream out(path);
    out << "entry \"PAGE\"\nform PAGE\n";
    // Places form a grid of 97 columns and 120 rows, 100 apart: x runs from 100 to 9700 and y from
    // 100 to 12000. After 97 * 120 = 11640 records the grid starts again, so larger forms stack
    // records on the same places. Record 100 falls in column 3 of row 1 and gets x = 400, y = 200.
    for (std::size_t i = 0; i < n; ++i) {
        const long x = 100 + static_cast<long>(i % 97) * 100 +
                       (changed_every && i % changed_every == changed_every / 2 ? 40 : 0);
        const long y = 100 + static_cast<long>((i / 97) % 120) * 100;
        // The last digit of i picks the kind: 3 is a line, 4 and 5 are arrows, 6 to 8 are texts,
        // and 0, 1, 2 and 9 are boxes. With changed_every at 100 the moved records are 50, 150,
        // 250 and so on, which end in 0, so the records that differ between the two forms are
        // boxes.
        switch (i % 10) {
        case 3:
            // The line is drawn as a rect 900 wide and 10 high with a line_width of 10.
            out << "rect x1=" << x << " y1=" << y << " x2=" << x + 900 << " y2=" << y + 10
                << " line_width=10\n";
            break;
        case 4:
        case 5:
            out << "arrow x=" << x << " y1=" << y << " y2=" << y + 200 << " direction=" << (i % 4)
                << "\n";
            break;
        case 6:
        case 7:
        case 8:
            out << "text x=" << x << " y=" << y << " font=1 size=8\n  block a=0x40 \"Line " << i
                << " of the form\"\n";
            break;
        default:
            out << "rect x1=" << x << " y1=" << y << " x2=" << x + 800 << " y2=" << y + 300
                << " line_width=10 fill_mode=" << (i % 2) << "\n";
            break;
        }
    }
    out << "end\n";
}

// The start of a document up to and including its PAGE block, for the writers that make documents
// directly, without build and render. They append element blocks to it and close with
// ASCIIDATAAPPR and END.
const char* DOCUMENT_HEAD = "FORMINFORMATION\n.S \n.L \n.F FD1040\n.V 1.25\n.R 1\n.N 1\n.C 1\n"
                            ".T 2001\n.D 7\nFORMSDESIGNERINFORMATION\n.V 2.20\nHEADER\n.H 1\n"
                            ".M 1\n.V 8\n.A 1\n.L 66\n.T 0\n.X 66\n.F 0\n.E 0\n.U 360\n.P 1\n"
                            "PAGE\n.P 01\n.O 0\n.M 0\n.F L\n.2 0\n";

// Pads with zeros to at least four digits: 7 becomes 0007, while 25000 is wider than the field and
// is written whole.
std::string number4(std::size_t n) {
    std::ostringstream text;
    text << std::setw(4) << std::setfill('0') << n;
    return text.str();
}

// n elements of one kind at one place, told apart only by one field: variant 0 or 1.
void write_look_alike(const fs::path& path, const std::string& kind, std::size_t n, int variant) {
    std::ofstream out(path);
    out << DOCUMENT_HEAD;
    // Apart from the .N number, the elements of one file are the same. Two files with different
    // variants then have no equal element once numbers are ignored, while each element closely
    // resembles all those on the other side, which gives a diff that pairs up similar elements the
    // most candidates.
    for (std::size_t i = 1; i <= n; ++i) {
        if (kind == "BOX") {
            out << "BOX\n.X 100\n.Y 100\n.W 50\n.H 50\n.S 0\n.T " << 1 + variant << "\n.N "
                << number4(i) << "\n";
        } else if (kind == "LINE") {
            out << "LINE\n.X 100\n.Y 100\n.W 50\n.H 0\n.T " << 1 + variant << "\n.N " << number4(i)
                << "\n";
        } else if (kind == "ARROW") {
            out << "ARROW\n.X 100\n.Y 100\n.T 0\n.O " << (variant ? 'L' : 'R') << "\n.N "
                << number4(i) << "\n";
        } else {
            // Any kind other than the three above is written as a TEXT.
            out << "TEXT\n.X 100\n.Y 100\n.H 8\n.B " << variant << "\n.A 0\n.N " << number4(i)
                << "\n.E same\n";
        }
    }
    out << "ASCIIDATAAPPR\nEND\n";
}

// A page of n boxes, each at its own place, in order or reversed: nothing in common but the
// one the two orders cross at, so an exact diff costs the square of n.
void write_distinct_boxes(const fs::path& path, std::size_t n, bool reversed) {
    std::ofstream out(path);
    out << DOCUMENT_HEAD;
    for (std::size_t k = 0; k < n; ++k) {
        // The number and the place both come from i, so a box keeps its .N in the reversed file
        // and just its position in the file changes. With n = 3 the numbers run 0001, 0002, 0003
        // in one file and 0003, 0002, 0001 in the other.
        const std::size_t i = reversed ? n - 1 - k : k;
        // The remainder and the quotient of i by 97 together identify i, so no two boxes share a
        // place. Box i = 100 gets .X 130 and .Y 101.
        out << "BOX\n.X " << 100 + (i % 97) * 10 << "\n.Y " << 100 + i / 97
            << "\n.W 100\n.H 100\n.S 0\n.T 1\n.N " << number4(i + 1) << "\n";
    }
    out << "ASCIIDATAAPPR\nEND\n";
}

// One TEXT element whose content is n times "ab" and a weight switch: a line of 3n bytes.
void write_long_text(const fs::path& path, std::size_t n) {
    // Binary mode writes the bytes as given, so the content is exactly 3n bytes long.
    std::ofstream out(path, std::ios::binary);
    out << DOCUMENT_HEAD << "TEXT\n.X 100\n.Y 100\n.H 8\n.B 0\n.A 0\n.N 0001\n.E ";
    for (std::size_t i = 0; i < n; ++i) {
        out << "ab\x0E";
    }
    out << "\nASCIIDATAAPPR\nEND\n";
}

// Writes a form source with the entries F0, F1 and so on. When shared, they all name the single
// form S with its 100 rects; otherwise each entry has a form of its own name with one rect. The
// names matter to the caller, which asks for F0 to F1023.
void write_many_entries(const fs::path& path, std::size_t entries, bool shared) {
    std::ofstream out(path);
    for (std::size_t i = 0; i < entries; ++i) {
        out << "entry \"F" << i << "\"" << (shared ? " form=S" : "") << "\n";
    }
    // The shared form is written once, after the entries that name it, and the function returns
    // before the loop that writes one form per entry.
    if (shared) {
        out << "form S\n";
        for (int r = 0; r < 100; ++r) {
            out << "rect x1=" << r << " y1=200 x2=500 y2=600\n";
        }
        out << "end\n";
        return;
    }
    for (std::size_t i = 0; i < entries; ++i) {
        out << "form F" << i << "\nrect x1=100 y1=200 x2=500 y2=600\nend\n";
    }
}

// Each block is a bare keyword line without content, so the file's size is nothing but the number
// of blocks.
void write_empty_blocks(const fs::path& path, std::size_t blocks) {
    std::ofstream out(path);
    for (std::size_t i = 0; i < blocks; ++i) {
        out << "block\n";
    }
}

// Formats through a stream of its own, so the precision and the fixed notation don't stick to
// std::cout and change what is printed later.
std::string fixed(double value, int digits) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(digits) << value;
    return text.str();
}

// Takes KiB as Run::peak_kib holds them: 65536 KiB prints as 64.0 MiB.
std::string mib(long kib) {
    return fixed(static_cast<double>(kib) / 1024.0, 1) + " MiB";
}

// The growth exponent of time with size: 1.0 is linear, 2.0 the square.
double exponent(double t1, double t2, double n1, double n2) {
    // Compares the logarithms of the two growths: 16 times the time for 4 times the size is log 16
    // / log 4 = 2. Both times must be above zero, and the sizes must differ, or the divisor would
    // be log 1 = 0.
    return std::log(t2 / t1) / std::log(n2 / n1);
}

// The figures for one document size, which is one column of the table. Times are in seconds, peaks
// in KiB and document_mb in millions of bytes. Figures that depend on an optional command or
// program stay 0 when it is absent, and main then leaves out their rows.
struct SizeFigures {
    std::size_t elements = 0;
    double document_mb = 0;
    double check = 0, wc = 0, render = 0, cat = 0, diff = 0, gnu_diff = 0, json = 0;
    long view_peak = 0, diff_text_peak = 0, diff_html_peak = 0, json_peak = 0;
    double lines = 0, json_first = 0, lines_first = 0;
    long lines_peak = 0, json_reader_peak = 0, lines_reader_peak = 0;
    long json_jq_peak = 0, lines_jq_peak = 0;
};

// Tells whether the tool has the json command by asking for its help and looking at the exit
// status. Without it the json rows are left out and the other figures are still taken.
bool has_json(const std::string& tool) {
    return run({tool, "json", "--help"}).status == 0;
}

bool has_json_lines(const std::string& tool) {
    return run({tool, "json", "--lines", "--help"}).status == 0;
}

// Asks the shell, whose command -v ends with a nonzero status for an unknown name. Running the
// program itself would make start throw if it is not installed. name is pasted into the shell
// command unquoted, so it must be a plain word.
bool has_program(const std::string& name) {
    return run({"sh", "-c", "command -v " + name}).status == 0;
}

// What a program that reads the tool's JSON does with it, in Python: the whole document at
// once, or a line at a time.
const std::string PYTHON_READS_DOCUMENT = "import json, sys\njson.load(sys.stdin)\n";
const std::string PYTHON_READS_LINES =
    "import json, sys\nfor line in sys.stdin:\n    json.loads(line)\n";

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: kwo_tool_bench KWORENDER [--quick]\n";
        return 2;
    }
    // A name without a slash would be looked up in PATH by posix_spawnp. Made absolute, the
    // argument means the file relative to the current directory, as a path usually does.
    const std::string tool = fs::absolute(argv[1]).string();
    const bool quick = argc > 2 && std::string(argv[2]) == "--quick";
    // The growth column compares the first size with the last, so there must be at least two
    // different sizes here.
    const std::vector<std::size_t> sizes = quick ? std::vector<std::size_t>{1000, 4000}
                                                 : std::vector<std::size_t>{10000, 100000, 1000000};
    const int repeats = quick ? 1 : 5;
    // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kwo_tool_bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("kwo_tool_bench: mkdtemp");
        return 1;
    }
    const fs::path dir(pattern);
    const bool json = has_json(tool);
    // lines implies json, so code guarded by lines alone may also run the plain json command.
    const bool lines = json && has_json_lines(tool);
    const bool python = has_program("python3");
    const bool jq = has_program("jq");
    try {
        // The peak of a process that does nothing shows how much of the memory figures below is
        // there before a program does any work.
        const Run idle = run({"true"});
        std::cout << "kworender, whole processes; fastest of " << repeats
                  << " runs; peak memory is the process's peak resident size (a process that "
                     "does nothing: "
                  << mib(idle.peak_kib) << ")\n\n";
        std::vector<SizeFigures> figures;
        for (const std::size_t n : sizes) {
            SizeFigures f;
            f.elements = n;
            const fs::path source = dir / "form.src";
            const fs::path changed_source = dir / "changed.src";
            const fs::path form = dir / "form.vxo";
            const fs::path changed_form = dir / "changed.vxo";
            const fs::path document = dir / "form.txt";
            const fs::path changed = dir / "changed.txt";
            // The same file names serve each size, and the steps depend on each other: sources are
            // built into forms, and the forms rendered into the two documents that the
            // measurements below read.
            write_form_source(source, n, 0);
            write_form_source(changed_source, n, 100); // 1% of the elements moved
            // These four runs prepare files. Their times are dropped, and fastest is used for its
            // check of the exit status.
            fastest({tool, "build", source, "-o", form}, 1);
            fastest({tool, "build", changed_source, "-o", changed_form}, 1);
            fastest({tool, "render", form, "-o", document}, 1);
            fastest({tool, "render", changed_form, "-o", changed}, 1);
            // Millions of bytes, unlike the memory figures, which mib gives in units of 1024 *
            // 1024.
            f.document_mb = static_cast<double>(fs::file_size(document)) / 1e6;
            f.check = fastest({tool, "check", document}, repeats).seconds;
            f.wc = fastest({"wc", "-l", document}, repeats).seconds;
            f.render = fastest({tool, "render", form}, repeats).seconds;
            f.cat = fastest({"cat", document}, repeats).seconds;
            // A single run is enough where only the peak is wanted, since repeats serve to shake
            // off the effect of load on time.
            f.view_peak =
                fastest({tool, "view", "--document", document, "-o", "/dev/null"}, 1).peak_kib;
            // One set of runs gives both figures: the fastest time and the highest peak.
            const Run diff = fastest({tool, "diff", document, changed}, repeats, {1});
            f.diff = diff.seconds;
            f.diff_text_peak = diff.peak_kib;
            f.diff_html_peak =
                fastest({tool, "diff", document, changed, "--html", "/dev/null"}, 1, {1}).peak_kib;
            f.gnu_diff = fastest({"diff", document, changed}, repeats, {1}).seconds;
            if (json) {
                // json reads the document render wrote, as a consumer of documents does.
                const Run converted = fastest({tool, "json", document}, repeats);
                f.json = converted.seconds;
                f.json_peak = converted.peak_kib;
                f.json_first = fastest_first_byte({tool, "json", document}, repeats);
            }
            if (lines) {
                const Run converted = fastest({tool, "json", "--lines", document}, repeats);
                f.lines = converted.seconds;
                f.lines_peak = converted.peak_kib;
                f.lines_first = fastest_first_byte({tool, "json", "--lines", document}, repeats);
            }
            // The consumers read what the tool wrote, so its two outputs are first saved to files
            // and then given as standard input. The peaks taken below belong to python3 and jq,
            // not to the tool.
            if (lines && (python || jq)) {
                const fs::path as_json = dir / "form.json";
                const fs::path as_lines = dir / "form.jsonl";
                fastest({tool, "json", document}, 1, {0}, as_json);
                fastest({tool, "json", "--lines", document}, 1, {0}, as_lines);
                if (python) {
                    f.json_reader_peak = fastest({"python3", "-c", PYTHON_READS_DOCUMENT}, 1, {0},
                                                 "/dev/null", as_json)
                                             .peak_kib;
                    f.lines_reader_peak = fastest({"python3", "-c", PYTHON_READS_LINES}, 1, {0},
                                                  "/dev/null", as_lines)
                                              .peak_kib;
                }
                if (jq) {
                    f.json_jq_peak =
                        fastest({"jq", ".pages[].elements|length"}, 1, {0}, "/dev/null", as_json)
                            .peak_kib;
                    f.lines_jq_peak = fastest({"jq", "-c", "select(.element.type == \"TEXT\")"}, 1,
                                              {0}, "/dev/null", as_lines)
                                          .peak_kib;
                }
                // Removed as soon as the readers are done, so these files don't take up disk space
                // while the next, larger size is built.
                fs::remove(as_json);
                fs::remove(as_lines);
            }
            fs::remove(source);
            fs::remove(changed_source);
            figures.push_back(f);
        }

        std::cout << "Documents of one page built with build and render (1% of the second's "
                     "elements moved):\n";
        std::cout << std::left << std::setw(44) << "figure (target)";
        for (const SizeFigures& f : figures) {
            std::cout << std::right << std::setw(14) << f.elements;
        }
        std::cout << std::setw(10) << "growth"
                  << "\n";
        // Prints one row: value turns the figures of a size into text, and seconds picks the time
        // whose growth fills the last column. A null seconds leaves that column out, as for ratios
        // and peaks. The exponent uses the first and last sizes alone: 0.1 s at 10000 elements and
        // 10 s at 1000000 give log 100 / log 100 = 1.00.
        const auto row = [&](const std::string& name, auto value, auto seconds) {
            std::cout << std::left << std::setw(44) << name;
            for (const SizeFigures& f : figures) {
                std::cout << std::right << std::setw(14) << value(f);
            }
            if (seconds) {
                const SizeFigures& first = figures.front();
                const SizeFigures& last = figures.back();
                std::cout << std::setw(10)
                          << fixed(exponent(seconds(first), seconds(last),
                                            static_cast<double>(first.elements),
                                            static_cast<double>(last.elements)),
                                   2);
            }
            std::cout << "\n";
        };
        using Seconds = double (*)(const SizeFigures&);
        row(
            "document size", [](const SizeFigures& f) { return fixed(f.document_mb, 1) + " MB"; },
            Seconds{});
        row(
            "check DOC, s", [](const SizeFigures& f) { return fixed(f.check, 3); },
            Seconds{[](const SizeFigures& f) { return f.check; }});
        row(
            "  wc -l DOC, s", [](const SizeFigures& f) { return fixed(f.wc, 3); },
            Seconds{[](const SizeFigures& f) { return f.wc; }});
        row(
            "  check / wc -l (<= 6)", [](const SizeFigures& f) { return fixed(f.check / f.wc, 2); },
            Seconds{});
        row(
            "render FORM > /dev/null, s", [](const SizeFigures& f) { return fixed(f.render, 3); },
            Seconds{[](const SizeFigures& f) { return f.render; }});
        row(
            "  cat DOC, s", [](const SizeFigures& f) { return fixed(f.cat, 3); },
            Seconds{[](const SizeFigures& f) { return f.cat; }});
        row(
            "  render / cat (<= 3.5)",
            [](const SizeFigures& f) { return fixed(f.render / f.cat, 2); }, Seconds{});
        row(
            "view --document peak (<= 64 MiB)",
            [](const SizeFigures& f) { return mib(f.view_peak); }, Seconds{});
        row(
            "diff peak", [](const SizeFigures& f) { return mib(f.diff_text_peak); }, Seconds{});
        row(
            "diff --html peak", [](const SizeFigures& f) { return mib(f.diff_html_peak); },
            Seconds{});
        row(
            "  diff --html / diff, peak (<= 2)",
            [](const SizeFigures& f) {
                return fixed(static_cast<double>(f.diff_html_peak) /
                                 static_cast<double>(f.diff_text_peak),
                             2);
            },
            Seconds{});
        row(
            "diff DOC DOC2, s", [](const SizeFigures& f) { return fixed(f.diff, 3); },
            Seconds{[](const SizeFigures& f) { return f.diff; }});
        row(
            "  GNU diff DOC DOC2, s", [](const SizeFigures& f) { return fixed(f.gnu_diff, 3); },
            Seconds{[](const SizeFigures& f) { return f.gnu_diff; }});
        row(
            "  diff / GNU diff (<= 1)",
            [](const SizeFigures& f) { return fixed(f.diff / f.gnu_diff, 2); }, Seconds{});
        if (json) {
            row(
                "json DOC > /dev/null, s", [](const SizeFigures& f) { return fixed(f.json, 3); },
                Seconds{[](const SizeFigures& f) { return f.json; }});
            row(
                "  json / render", [](const SizeFigures& f) { return fixed(f.json / f.render, 2); },
                Seconds{});
            row(
                "json DOC peak (<= 64 MiB)", [](const SizeFigures& f) { return mib(f.json_peak); },
                Seconds{});
            row(
                "json DOC, first byte, s",
                [](const SizeFigures& f) { return fixed(f.json_first, 3); }, Seconds{});
        }
        if (lines) {
            row(
                "json --lines DOC > /dev/null, s",
                [](const SizeFigures& f) { return fixed(f.lines, 3); },
                Seconds{[](const SizeFigures& f) { return f.lines; }});
            row(
                "json --lines DOC peak (<= 64 MiB)",
                [](const SizeFigures& f) { return mib(f.lines_peak); }, Seconds{});
            row(
                "json --lines DOC, first byte, s",
                [](const SizeFigures& f) { return fixed(f.lines_first, 3); }, Seconds{});
        }
        if (lines && python) {
            row(
                "  Python json.load, peak",
                [](const SizeFigures& f) { return mib(f.json_reader_peak); }, Seconds{});
            row(
                "  Python json.loads a line, --lines, peak",
                [](const SizeFigures& f) { return mib(f.lines_reader_peak); }, Seconds{});
        }
        if (lines && jq) {
            row(
                "  jq .pages[].elements|length, peak",
                [](const SizeFigures& f) { return mib(f.json_jq_peak); }, Seconds{});
            row(
                "  jq -c select(TEXT), --lines, peak",
                [](const SizeFigures& f) { return mib(f.lines_jq_peak); }, Seconds{});
        }

        // Each crafted input at n and 4n: a time ratio near 4 is linear, 16 the square.
        std::cout << "\nCrafted inputs at n and 4n (time at 4n over time at n; target <= 6):\n";
        // Times one command on an input of size n and again at 4n. prepare writes the input before
        // the clock starts, so building it is not counted. An n log n command stays under the
        // target: from 25000 to 100000 the factor is about 4.6. A ratio above 6 is marked in the
        // text but does not change the exit status.
        const auto crafted = [&](const std::string& name, std::size_t n, auto prepare, auto command,
                                 std::vector<int> ok) {
            double seconds[2] = {0, 0};
            for (int step = 0; step < 2; ++step) {
                const std::size_t size = step == 0 ? n : 4 * n;
                prepare(size);
                seconds[step] = fastest(command(size), repeats, ok).seconds;
            }
            std::cout << "  " << std::left << std::setw(58) << name << std::right << std::setw(9)
                      << n << std::setw(10) << fixed(seconds[0], 3) << " s" << std::setw(10)
                      << fixed(seconds[1], 3) << " s   ratio " << fixed(seconds[1] / seconds[0], 2)
                      << (seconds[1] / seconds[0] > 6 ? "  (missed)" : "") << "\n";
        };
        const std::size_t look_alike = quick ? 2500 : 25000;
        for (const std::string kind : {"BOX", "LINE", "ARROW", "TEXT"}) {
            const std::string field = kind == "BOX"     ? ".T 1 vs .T 2"
                                      : kind == "LINE"  ? ".T 1 vs .T 2"
                                      : kind == "ARROW" ? ".O R vs .O L"
                                                        : ".B 0 vs .B 1";
            crafted(
                "diff --ignore-numbers, look-alike " + kind + (kind == "BOX" ? "es, " : "s, ") +
                    field,
                look_alike,
                [&](std::size_t size) {
                    // Variant 0 goes to one file and variant 1 to the other, so no element has an
                    // equal on the other side and diff has to exit with 1, the one status accepted
                    // here.
                    write_look_alike(dir / "a.txt", kind, size, 0);
                    write_look_alike(dir / "b.txt", kind, size, 1);
                },
                [&](std::size_t) {
                    return std::vector<std::string>{tool, "diff", "--ignore-numbers", dir / "a.txt",
                                                    dir / "b.txt"};
                },
                {1});
        }
        // Fewer elements than in the look-alike runs, as this is the input on which an exact diff
        // costs the square of n: 32000 boxes against 32000 would be about a thousand million
        // pairs.
        const std::size_t distinct = quick ? 2000 : 8000;
        const auto reversed_page = [&](std::size_t size) {
            write_distinct_boxes(dir / "a.txt", size, false);
            write_distinct_boxes(dir / "b.txt", size, true);
        };
        // The size is not used, since the file names stay the same; the parameter is there because
        // crafted passes it to every command.
        const auto diff_pages = [&](std::size_t) {
            return std::vector<std::string>{tool, "diff", "--ignore-numbers", dir / "a.txt",
                                            dir / "b.txt"};
        };
        crafted("diff --ignore-numbers, n distinct BOXes vs their reverse", distinct, reversed_page,
                diff_pages, {1});
        // Besides the ratio, the larger size is held to fixed limits of time and memory: 32000
        // boxes in a full run, 8000 with --quick.
        reversed_page(4 * distinct);
        const Run reversed = fastest(diff_pages(0), repeats, {1});
        std::cout << "  " << std::left << std::setw(58)
                  << ("  at " + std::to_string(4 * distinct) + " (<= 1 s, <= 30 MiB)") << std::right
                  << std::setw(19) << fixed(reversed.seconds, 3) << " s" << std::setw(12)
                  << mib(reversed.peak_kib) << "\n";
        // Must be at least 1024, because the first of the two commands below names F0 to F1023.
        const std::size_t entries = quick ? 2048 : 16384;
        for (const bool shared : {false, true}) {
            crafted(
                std::string("render 1024 forms of n entries") +
                    (shared ? " sharing one stream of 100" : ""),
                entries,
                [&](std::size_t size) {
                    // In a full run 4n is 65536, which this lowers to 65535, so the ratio still
                    // compares sizes that are practically 1 to 4.
                    write_many_entries(dir / "many.src", std::min<std::size_t>(size, 65535),
                                       shared);
                    fastest({tool, "build", dir / "many.src", "-o", dir / "many.vxo"}, 1);
                },
                [&](std::size_t) {
                    std::vector<std::string> command{tool, "render", dir / "many.vxo"};
                    // The number of forms asked for stays at 1024 while the file's entries grow,
                    // so the time shows what the entries that are not rendered cost.
                    for (int i = 0; i < 1024; ++i) {
                        command.push_back("F" + std::to_string(i));
                    }
                    return command;
                },
                {0});
            crafted(
                std::string("render all n entries (refused past 4096 pages)") +
                    (shared ? ", one stream" : ""),
                entries,
                [&](std::size_t size) {
                    // Both statuses are accepted for this command, as its title says that it may
                    // be refused: the figure is then the time the tool takes to say no.
                    write_many_entries(dir / "many.src", std::min<std::size_t>(size, 65535),
                                       shared);
                    fastest({tool, "build", dir / "many.src", "-o", dir / "many.vxo"}, 1);
                },
                [&](std::size_t) {
                    return std::vector<std::string>{tool, "render", dir / "many.vxo"};
                },
                {0, 1});
        }
        crafted(
            "richtext of n empty blocks", quick ? 20000 : 80000,
            [&](std::size_t size) { write_empty_blocks(dir / "empty.blocks", size); },
            [&](std::size_t) {
                return std::vector<std::string>{tool, "richtext", dir / "empty.blocks"};
            },
            {0});

        // One long line: what a command holds grows with the line, not with its pieces.
        const std::size_t switches = quick ? 400000 : 4000000;
        // Three bytes for each switch: 4000000 of them make a line of 12 MB, and 400000 one of 1.2
        // MB with --quick.
        write_long_text(dir / "long.txt", switches);
        std::cout << "\nOne TEXT line of " << fixed(static_cast<double>(3 * switches) / 1e6, 1)
                  << " MB, " << switches
                  << " weight switches (peak; target <= 4 times the line and a little, 64 MiB "
                     "at 12 MB):\n";
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{tool, "check", dir / "long.txt"},
              std::vector<std::string>{tool, "json", dir / "long.txt"},
              std::vector<std::string>{tool, "view", "--document", dir / "long.txt"},
              std::vector<std::string>{tool, "preview", "--document", dir / "long.txt"}}) {
            const Run run = fastest(command, 1, {0});
            // command[1] is the subcommand. The two commands that take --document have four parts
            // and the other two have three, so the length tells which label to print.
            const std::string name = command[1] + (command.size() > 3 ? " --document" : "");
            std::cout << "  " << std::left << std::setw(58) << name << std::right << std::setw(19)
                      << fixed(run.seconds, 3) << " s" << std::setw(12) << mib(run.peak_kib)
                      << "\n";
        }
    } catch (const std::exception& error) {
        std::cerr << "kwo_tool_bench: " << error.what() << "\n";
        // The exception may come from the middle of a step, with files of several kinds still
        // there, so the whole directory goes at once.
        fs::remove_all(dir);
        return 1;
    }
    fs::remove_all(dir);
    return 0;
}
