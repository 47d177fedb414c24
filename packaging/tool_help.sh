# What kworender's own --help says it takes, read by the checks of its manual page and its
# completion so that both follow the tool: sourced, it defines the functions below.

# The subcommands that TOOL --help lists, one a line.
help_subcommands() {
  "$1" --help | awk '/^Subcommands:/ { on = 1; next } on && /^  [a-z]/ { print $1 }'
}

# The options that TOOL [SUBCOMMAND] --help lists, one a line ("-o,--output" gives both).
help_options() {
  "$@" --help | awk '/^[A-Z][a-z]*:$/ { on = ($0 == "Options:"); next }
                     on && /^  -/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }'
}

# The positional arguments that TOOL SUBCOMMAND --help lists, one a line.
help_positionals() {
  "$@" --help | awk '/^[A-Z][a-z]*:$/ { on = ($0 == "Positionals:"); next }
                     on && /^  [A-Z]/ { print $1 }'
}
