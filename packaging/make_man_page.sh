#!/usr/bin/env bash
# Writes a program's manual page, gzipped, from what the program itself prints for --help
# and --version, so that the page says what the built program says. For a program with
# commands, each command listed under "Commands:" in the overview gets a section made of
# its own --help. The EXAMPLES file holds paragraphs split by blank lines: the first line
# of each (a command, or what is done) in bold, the rest what it does.
#   make_man_page.sh PROGRAM DATE "WHAT IT DOES" EXAMPLES OUTPUT.gz
set -euo pipefail
program=$1
date=$2
summary=$3
examples=$4
output=$5
name=$(basename "$program")

# Text for roff, shown as it is: backslashes and minus signs escaped, and a line that
# starts with a dot or an apostrophe kept from being read as a request.
as_roff() {
  sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^\\([.']\\)/\\\\\\&\\1/"
}

# The commands the overview lists: a word indented by two spaces, up to the first blank line.
commands() {
  "$program" --help | awk '/^Commands:/ { listing = 1; next }
    listing && /^$/ { exit }
    listing && /^  [a-z]/ { print $1 }' | grep -vx "$name" || true
}

page() {
  echo ".TH $(tr '[:lower:]' '[:upper:]' <<<"$name" | as_roff) 1 \"$date\" \"$("$program" --version | as_roff)\" \"User Commands\""
  echo ".SH NAME"
  echo "$(as_roff <<<"$name") \\- $(as_roff <<<"$summary")"
  echo ".SH DESCRIPTION"
  echo ".nf"
  "$program" --help | as_roff
  echo ".fi"
  local command
  for command in $(commands); do
    echo ".SH \"$(tr '[:lower:]' '[:upper:]' <<<"$command")\""
    echo ".nf"
    "$program" "$command" --help | as_roff
    echo ".fi"
  done
  echo ".SH EXAMPLES"
  local first=1 line
  while IFS= read -r line; do
    if [[ -z $line ]]; then
      first=1
    elif ((first)); then
      echo ".TP"
      echo "\\fB$(as_roff <<<"$line")\\fR"
      first=0
    else
      as_roff <<<"$line"
    fi
  done <"$examples"
  echo ".SH SEE ALSO"
  if [[ $name == dazov ]]; then echo ".BR dazov\\-cli (1)"; else echo ".BR dazov (1)"; fi
  echo ".PP"
  echo "The README in /usr/share/doc/dazov."
}

page | gzip -9n >"$output.tmp"
mv "$output.tmp" "$output"
