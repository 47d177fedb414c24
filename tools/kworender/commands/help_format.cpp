#include "commands.hpp"

#include <memory>

namespace kworender {
namespace {

// CLI11's help with every argument named as the usage line names it: a positional shows its
// name alone (FILE, or FORM ... when it takes several), since the usage line already says
// which ones are optional; an option shows the name of its value (OUT, DOCUMENT, N).
class HelpFormat : public CLI::Formatter {
  public:
    std::string make_option_opts(const CLI::Option* option) const override {
        if (!option->get_positional()) {
            return CLI::Formatter::make_option_opts(option);
        }
        return option->get_expected_max() == CLI::detail::expected_max_vector_size ? " ..." : "";
    }
};

} // namespace

void use_help_format(CLI::App& app) {
    app.formatter(std::make_shared<HelpFormat>());
}

} // namespace kworender
