#!/usr/bin/env bash
# Checks the manual page PAGE against the tool KWORENDER: groff reads it without a warning,
# the synopsis has a line for every subcommand of kworender --help with its positional
# arguments, and every option of each subcommand's --help is described in that subcommand's
# section (the top-level ones under OPTIONS).
#   check_manual_page.sh KWORENDER PAGE
set -euo pipefail
tool=$1 page=$2
. "$(dirname "$0")/tool_help.sh"

command -v groff >/dev/null || { echo "$page: no groff to read it with: install groff-base" >&2; exit 1; }
warnings=$(groff -man -ww -z "$page" 2>&1)
[[ -z $warnings ]] || { printf '%s: groff warns:\n%s\n' "$page" "$warnings" >&2; exit 1; }
# Plain text, one paragraph a line, no hyphenation, no bold or underline.
text=$(groff -man -Tascii -P-cbu -rLL=2000n -rHY=0 "$page")

failures=0
fail() {
  printf '%s: %s\n' "$page" "$*" >&2
  failures=$((failures + 1))
}
# The lines of section NAME (a line of its own at INDENT), up to the next heading at most as
# deep.
section() {
  local name=$1 indent=$2
  awk -v heading="$indent$name" -v indent="$indent" '
    $0 == heading { on = 1; next }
    on && /^[^ ]/ { exit }
    on && length(indent) && substr($0, 1, length(indent)) == indent && substr($0, length(indent) + 1, 1) ~ /[a-z]/ { exit }
    on { print }' <<<"$text"
}
# Whether WORD stands in TEXT as a word of its own (not as part of a longer option).
has_word() {
  grep -Eq -- "(^|[^-[:alnum:]])$(sed 's/[.[\*^$]/\\&/g' <<<"$1")([^-[:alnum:]]|$)" <<<"$2"
}

synopsis=$(section SYNOPSIS "")
options=$(section OPTIONS "")
for option in $(help_options "$tool"); do
  has_word "$option" "$options" || fail "OPTIONS does not describe kworender $option"
done
subcommands=$(help_subcommands "$tool")
[[ -n $subcommands ]] || fail "kworender --help lists no subcommand"
for sub in $subcommands; do
  line=$(grep -E "^ *kworender $sub( |$)" <<<"$synopsis") || { fail "SYNOPSIS has no kworender $sub"; continue; }
  for positional in $(help_positionals "$tool" "$sub"); do
    has_word "$positional" "$line" || fail "SYNOPSIS of kworender $sub lacks $positional"
  done
  described=$(section "$sub" "   ")
  [[ -n $described ]] || { fail "COMMANDS has no section $sub"; continue; }
  for option in $(help_options "$tool" "$sub"); do
    # -h and --help are said once for every subcommand, in DESCRIPTION.
    [[ $option == -h || $option == --help ]] && continue
    has_word "$option" "$described" || fail "the section $sub does not describe $option"
  done
done
for status in 0 1 2; do
  has_word "$status" "$(section "EXIT STATUS" "")" || fail "EXIT STATUS does not give $status"
done
((failures == 0)) || exit 1
echo "$page: describes $(wc -w <<<"$subcommands") subcommands and all their options"
