#include "commands.hpp"

#include <memory>
#include <sstream>
#include <utility>

namespace kworender {
namespace {

// Help lines end by the 80th column, so that --help reads whole in any terminal.
constexpr std::size_t HELP_WIDTH = 80;

// text with its spaces turned into line feeds where a line would pass width; a word longer
// than width keeps a line of its own. Line feeds already in text stay.
std::string wrap_words(const std::string& text, std::size_t width) {
    std::string wrapped;
    std::istringstream lines(text);
    std::string line;
    bool first_line = true;
    while (std::getline(lines, line)) {
        wrapped += first_line ? "" : "\n";
        first_line = false;
        std::istringstream words(line);
        std::string word;
        std::size_t column = 0;
        while (words >> word) {
            if (column > 0 && column + 1 + word.size() > width) {
                wrapped += '\n';
                column = 0;
            } else if (column > 0) {
                wrapped += ' ';
                ++column;
            }
            wrapped += word;
            column += word.size();
        }
    }
    return wrapped;
}

// text with every line after the first indented by indent spaces.
std::string indent_lines(const std::string& text, std::size_t indent) {
    std::string indented;
    for (const char c : text) {
        indented += c;
        if (c == '\n') {
            indented.append(indent, ' ');
        }
    }
    return indented;
}

// CLI11's help with every argument named as the usage line names it: a positional shows its
// name alone (FILE, or FORM ... when it takes several), since the usage line already says
// which ones are optional; an option shows the name of its value (OUT, DOCUMENT, N).
// The usage line, when given, is the command's own, as the README writes it. Every text is
// wrapped to HELP_WIDTH: descriptions in their column, the usage under its first word.
class HelpFormat : public CLI::Formatter {
  public:
    explicit HelpFormat(std::string usage = {}) : usage_(std::move(usage)) {}

    std::string make_usage(const CLI::App* app, std::string name) const override {
        if (usage_.empty()) {
            return CLI::Formatter::make_usage(app, std::move(name));
        }
        const std::string label = get_label("Usage") + ": ";
        return label +
               indent_lines(wrap_words(name + " " + usage_, HELP_WIDTH - label.size()),
                            label.size()) +
               "\n";
    }

    std::string make_option_opts(const CLI::Option* option) const override {
        if (!option->get_positional()) {
            return CLI::Formatter::make_option_opts(option);
        }
        return option->get_expected_max() == CLI::detail::expected_max_vector_size ? " ..." : "";
    }

    std::string make_option_desc(const CLI::Option* option) const override {
        return wrap_words(CLI::Formatter::make_option_desc(option), description_width());
    }

    std::string make_description(const CLI::App* app) const override {
        const std::string description = CLI::Formatter::make_description(app);
        return description.empty() ? description : wrap_words(description, HELP_WIDTH) + "\n";
    }

    std::string make_subcommand(const CLI::App* sub) const override {
        std::stringstream out;
        CLI::detail::format_help(out, sub->get_display_name(true),
                                 wrap_words(sub->get_description(), description_width()),
                                 get_column_width());
        return out.str();
    }

  private:
    std::size_t description_width() const { return HELP_WIDTH - get_column_width(); }

    std::string usage_;
};

} // namespace

void use_help_format(CLI::App& app) {
    app.formatter(std::make_shared<HelpFormat>());
}

void set_usage(CLI::App& command, std::string arguments) {
    command.formatter(std::make_shared<HelpFormat>(std::move(arguments)));
}

} // namespace kworender
