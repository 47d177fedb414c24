// Command line mistakes in the tool's own words: one lower-case line that names what was wrong
// and the help that shows the usage, whatever CLI11 found first.
#include "mistake_message.hpp"

#include "io/quoted_bytes.hpp"

#include <algorithm>
#include <cctype>
#include <regex>
#include <string_view>

namespace kworender {
namespace {

// The commands that were parsed, the tool itself first.
std::vector<const CLI::App*> command_chain(const CLI::App* app) {
    std::vector<const CLI::App*> chain{app};
    for (std::vector<CLI::App*> used = app->get_subcommands(); !used.empty();
         used = used.front()->get_subcommands()) {
        chain.push_back(used.front());
    }
    return chain;
}

// "render", or "" for the tool itself.
std::string command_path(const std::vector<const CLI::App*>& chain, std::size_t depth) {
    std::string path;
    for (std::size_t i = 1; i <= depth; ++i) {
        path += (path.empty() ? "" : " ") + chain[i]->get_name();
    }
    return path;
}

// Edits (insertions, deletions, substitutions) that turn a into b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// "render, list, ...": every subcommand's name, in the order they were added.
std::string command_names(const CLI::App* app) {
    std::string names;
    for (const CLI::App* command : app->get_subcommands({})) {
        names += (names.empty() ? "" : ", ") + command->get_name();
    }
    return names;
}

// CLI11's sentence as a phrase that starts in lower case and leads with what was wrong.
std::string reword(const CLI::App* app, const std::string& what) {
    static const std::regex required("(.+) is required");
    static const std::regex needs_values("(\\S+): (\\d+) required (\\S+) missing");
    static const std::regex not_a_value("Could not convert: (\\S+) = (.*)");
    // A range is checked before the value is converted, on its text.
    static const std::regex out_of_range("(\\S+): Value (.*) not in range .*");
    static const std::regex number("[-+]?[0-9]+");
    static const std::regex too_many("(\\S+): At Most (\\d+) required but received \\d+");
    static const std::regex not_expected(
        "The following arguments? (?:was|were) not expected: (.*)");
    // Between two options CLI11's sentence reads well; a name in capitals would open it.
    static const std::regex name_excludes("([A-Z]\\S*) excludes (\\S+)");
    static const std::regex name_requires("([A-Z]\\S*) requires (\\S+)");
    std::smatch match;
    if (what == "A subcommand is required") {
        return "missing command, one of " + command_names(app);
    }
    if (std::regex_match(what, match, required)) {
        return "missing " + match.str(1);
    }
    if (std::regex_match(what, match, needs_values)) {
        return match.str(1) + " needs a value " + match.str(3);
    }
    if (std::regex_match(what, match, too_many)) {
        return match.str(1) + " may be given " +
               (match.str(2) == "1" ? std::string("once") : "at most " + match.str(2) + " times");
    }
    if (std::regex_match(what, match, out_of_range) && !std::regex_match(match.str(2), number)) {
        return match.str(1) + ": \"" + match.str(2) + "\" is not a number";
    }
    if (std::regex_match(what, match, not_a_value)) {
        // Every option of the tool that takes a value but a name takes a number.
        return match.str(1) + ": \"" + match.str(2) + "\" is not a number";
    }
    if (std::regex_match(what, match, not_expected)) {
        return "unexpected argument " + match.str(1);
    }
    if (std::regex_match(what, match, name_excludes)) {
        return "give " + match.str(1) + " or " + match.str(2) + ", not both";
    }
    if (std::regex_match(what, match, name_requires)) {
        return "missing " + match.str(2) + ", which " + match.str(1) + " needs";
    }
    // Anything else ("--page: Value 0 not in range ..."): the first word of the sentence in
    // lower case, past a leading option name; names in capitals (FILE) stay as they are.
    std::string phrase = what;
    std::size_t start = 0;
    if (!phrase.empty() && phrase[0] == '-') {
        if (const std::size_t colon = phrase.find(": "); colon != std::string::npos) {
            start = colon + 2;
        }
    }
    if (start + 1 < phrase.size() && std::isupper(static_cast<unsigned char>(phrase[start])) &&
        std::islower(static_cast<unsigned char>(phrase[start + 1]))) {
        phrase[start] = static_cast<char>(std::tolower(static_cast<unsigned char>(phrase[start])));
    }
    return phrase;
}

// ", did you mean --version?" for a long option of app at most two edits from name (its
// value, after "=", left out), the nearest; "" when there is none.
std::string nearest_option(const CLI::App* app, std::string_view name) {
    if (!name.starts_with("--")) {
        return {};
    }
    name = name.substr(2, name.find('=') - 2);
    std::string nearest;
    std::size_t nearest_distance = 3; // further than two edits is no longer a typo
    for (const CLI::Option* option : app->get_options()) {
        for (const std::string& candidate : option->get_lnames()) {
            if (const std::size_t distance = edit_distance(name, candidate);
                distance < nearest_distance && distance < candidate.size()) {
                nearest = candidate;
                nearest_distance = distance;
            }
        }
    }
    return nearest.empty() ? std::string() : ", did you mean --" + nearest + "?";
}

} // namespace

std::optional<std::string> unknown_command(const CLI::App& app, int argc, char** argv) {
    const auto word =
        std::find_if(argv + 1, argv + argc, [](const char* arg) { return arg[0] != '-'; });
    if (word == argv + argc) {
        return std::nullopt;
    }
    const std::string name = *word;
    std::string nearest;
    std::size_t nearest_distance = 3; // further than two edits is no longer a typo
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->check_name(name)) {
            return std::nullopt;
        }
        const std::string& candidate = command->get_name();
        if (const std::size_t distance = edit_distance(name, candidate);
            distance < nearest_distance) {
            nearest = candidate;
            nearest_distance = distance;
        }
    }
    return "unknown command '" + io::escape_bytes(name) + "'" +
           (nearest.empty() ? " (the commands are " + command_names(&app) + ")"
                            : " (did you mean '" + nearest + "'?)");
}

std::string mistake_message(const CLI::App* app, const CLI::Error& error) {
    const std::vector<const CLI::App*> chain = command_chain(app);
    std::size_t depth = chain.size() - 1;
    std::string phrase;
    // An argument no command took is named first: CLI11 checks what is required before it
    // looks at extras, and would say "FILE is required" for "render --bogus".
    for (std::size_t i = 0; i < chain.size() && phrase.empty(); ++i) {
        const std::vector<std::string> extras = chain[i]->remaining();
        if (!extras.empty()) {
            const std::string& first = extras.front();
            const bool option = first.size() > 1 && first[0] == '-';
            phrase = option ? "unknown option " + first + nearest_option(chain[i], first)
                            : "unexpected argument " + first;
            depth = i;
        }
    }
    if (phrase.empty()) {
        phrase = reword(chain[depth], error.what());
    }
    const std::string path = command_path(chain, depth);
    const std::string command = path.empty() ? "kworender" : "kworender " + path;
    return "kworender: " + (path.empty() ? "" : path + ": ") + io::escape_unprintable(phrase) +
           " (" + command + " --help shows the usage)\n";
}

} // namespace kworender
