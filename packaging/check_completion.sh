#!/usr/bin/env bash
# Checks the bash completion COMPLETION of kworender: it is sourced into a bash with
# bash-completion loaded, and its function is called for each command line of the table
# below, in a folder holding the form file FORM_FILE (twice, once with a space in its name)
# and a text file. Then every subcommand and option of the tool's own --help must be
# offered.
#   check_completion.sh KWORENDER COMPLETION FORM_FILE [BASH_COMPLETION]
set -euo pipefail
tool=$(realpath "$1") completion=$(realpath "$2") form_file=$(realpath "$3")
bash_completion=${4:-/usr/share/bash-completion/bash_completion}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tool_help.sh"

[[ -r $bash_completion ]] || { echo "no bash-completion ($bash_completion): install bash-completion" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir bin folder folder/forms
ln -s "$tool" bin/kworender
cd folder
cp "$form_file" tax_return.vxo
cp "$form_file" "tax return.vxo"
cp "$form_file" forms/inside.vxo
echo text >notes.txt
# Names the JSON escapes, and one beyond ASCII, which is not offered.
"$tool" build - -o names.vxo <<'SOURCE'
entry "Q\"uote" form=one
entry "back\\slash" form=one
entry "a/b" form=one
entry "caf\xE9" form=one
form one
end
SOURCE
mkfifo pipe.vxo

# The candidates the completion offers for LINE (the cursor at its end), sorted, on one line.
# The line is split into words as readline does for these cases: at blanks outside quotes,
# and with "=" a word of its own; a backslash keeps the next character in the word.
complete_line() {
  PATH=$work/bin:$PATH bash --norc --noprofile -c '
    . "$1" && . "$2" || exit 1
    line=$3 words=() word="" quote=""
    for ((i = 0; i < ${#line}; i++)); do
      c=${line:i:1}
      if [[ -n $quote ]]; then
        [[ $c == "$quote" ]] && quote=""
        word+=$c
      elif [[ $c == \\ ]]; then
        ((i++))
        word+=$c${line:i:1}
      elif [[ $c == \" || $c == $'\x27' ]]; then
        quote=$c word+=$c
      elif [[ $c == " " ]]; then
        [[ -n $word ]] && words+=("$word")
        word=""
      elif [[ $c == "=" ]]; then
        words+=("$word" "=") word=""
      else
        word+=$c
      fi
    done
    words+=("$word")
    COMP_WORDS=("${words[@]}") COMP_CWORD=$((${#words[@]} - 1))
    COMP_LINE=$line COMP_POINT=${#line}
    _kworender kworender "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -s -d " "
  ' complete "$bash_completion" "$completion" "$1"
}

failures=0
fail() {
  printf 'completion: %s\n' "$*" >&2
  failures=$((failures + 1))
}

# LINE | the candidates, sorted (files: those of the folder that the case lets through).
# A form name is matched without regard to case, as the tool matches it.
while IFS='|' read -r line expected; do
  [[ -z $line || $line == \#* ]] && continue
  line=${line%"${line##*[! ]}"} line=${line# } expected=${expected# }
  [[ $line == *" <space>" ]] && line="${line% <space>} "
  got=$(complete_line "$line")
  [[ $got == "$expected" ]] || fail "'$line': expected '$expected', got '$got'"
done <<'TABLE'
# Subcommands and top-level options.
kworender <space>                            | build check diff dump json list preview render richtext view
kworender r                                  | render richtext
kworender -                                  | --help --version -h
kworender --version r                        | render richtext
kworender rendr <space>                      |
# Options of a subcommand, and their values.
kworender render --p                         | --password-guid
kworender build -                            | --help --output --quiet -h -o -q
kworender diff --                            | --help --html --ignore-numbers --minimal
kworender render -o <space>                  | forms names.vxo notes.txt pipe.vxo tax return.vxo tax_return.vxo
kworender render --output=no                 | notes.txt
kworender preview --document fo              | forms
kworender render --title <space>             |
kworender richtext -x <space>                |
# Files, then the forms of the file named.
kworender render ta                          | tax return.vxo tax_return.vxo
kworender render tax_return.vxo <space>      | RETURN SCHEDULE
kworender render tax_return.vxo S            | SCHEDULE
kworender render tax_return.vxo ret          | RETURN
kworender render tax_return.vxo RETURN <space> | RETURN SCHEDULE
kworender render --title T -o out.txt tax_return.vxo <space> | RETURN SCHEDULE
kworender render "tax return.vxo" <space>    | RETURN SCHEDULE
kworender render tax\ return.vxo S           | SCHEDULE
kworender render forms/inside.vxo <space>    | RETURN SCHEDULE
kworender view tax_return.vxo SCHEDULE <space> | RETURN SCHEDULE
kworender dump tax_return.vxo <space>        | RETURN SCHEDULE
kworender dump tax_return.vxo RETURN <space> |
kworender preview tax_return.vxo <space>     | RETURN SCHEDULE
kworender dump names.vxo <space>             | Q\"uote a/b back\\slash
kworender preview --document tax_return.vxo <space> |
# No forms from what is no regular form file: nothing read from standard input or a FIFO.
kworender render notes.txt <space>           |
kworender render missing.vxo <space>         |
kworender render - <space>                   |
kworender render pipe.vxo <space>            |
# Commands of files only.
kworender diff notes.txt <space>             | forms names.vxo notes.txt pipe.vxo tax return.vxo tax_return.vxo
kworender diff a b <space>                   |
kworender check notes.txt <space>            |
kworender list --json <space>                | forms names.vxo notes.txt pipe.vxo tax return.vxo tax_return.vxo
TABLE

# Whatever the tool's own help lists is offered.
read -ra offered <<<"$(complete_line "kworender ")"
for sub in $(help_subcommands "$tool"); do
  [[ " ${offered[*]} " == *" $sub "* ]] || fail "'kworender ' does not offer $sub"
  read -ra offered_options <<<"$(complete_line "kworender $sub -")"
  for option in $(help_options "$tool" "$sub"); do
    [[ " ${offered_options[*]} " == *" $option "* ]] || fail "'kworender $sub -' does not offer $option"
  done
done

((failures == 0)) || exit 1
echo "completion: every case of the table and every option of the tool's help"
