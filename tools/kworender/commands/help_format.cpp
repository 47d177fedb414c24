#include "commands.hpp"

#include <memory>
#include <utility>

namespace kworender {
namespace {

// CLI11's help with every argument named as the usage line names it: a positional shows its
// name alone (FILE, or FORM ... when it takes several), since the usage line already says
// which ones are optional; an option shows the name of its value (OUT, DOCUMENT, N).
// The usage line, when given, is the command's own, as the README writes it.
class HelpFormat : public CLI::Formatter {
  public:
    explicit HelpFormat(std::string usage = {}) : usage_(std::move(usage)) {}

    std::string make_usage(const CLI::App* app, std::string name) const override {
        if (usage_.empty()) {
            return CLI::Formatter::make_usage(app, std::move(name));
        }
        return get_label("Usage") + ": " + name + " " + usage_ + "\n";
    }

    std::string make_option_opts(const CLI::Option* option) const override {
        if (!option->get_positional()) {
            return CLI::Formatter::make_option_opts(option);
        }
        return option->get_expected_max() == CLI::detail::expected_max_vector_size ? " ..." : "";
    }

  private:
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
