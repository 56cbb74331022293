#!/usr/bin/env bash
# Makes the Debian package from a built tree, then checks its name, its control fields,
# that unpacking it places each file given, that lintian finds no error in it (its
# warnings are printed), that the changelog's last entry is this version, that each
# manual page holds every line its program's --help prints and examples, and that every
# text describing the program names all it moves.
#   check_debian_package.sh BUILD_DIR VERSION FILE...
set -euo pipefail
build_dir=$1
version=$2
package_name="dazov_${version}_$(dpkg --print-architecture).deb"
shift 2

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || {
  cat "$scratch/cpack.log"
  exit 1
}
package="$scratch/out/$package_name"
if [[ ! -f $package ]]; then
  echo "cpack made no $package_name; it made:" && ls "$scratch/out"
  exit 1
fi

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

for field in Maintainer Description Depends; do
  [[ -n $(dpkg-deb -f "$package" "$field") ]] || fail "the package has no $field"
done
# The dependencies are computed from the program's libraries.
dpkg-deb -f "$package" Depends | grep -q 'libqt6serialport6' ||
  fail "Depends does not name the Qt serial port library: $(dpkg-deb -f "$package" Depends)"
dpkg-deb -f "$package" Depends | grep -q "libz80ex1" ||
  fail "Depends does not name libz80ex, which Dazov's Spectrum runs on: $(dpkg-deb -f "$package" Depends)"
dpkg-deb -f "$package" Recommends | grep -q "opense-basic" ||
  fail "Recommends does not name opense-basic, the free stand-in for the 48K ROM"

root="$scratch/root"
dpkg-deb -x "$package" "$root"
for file in "$@"; do
  [[ -f "$root/$file" ]] || fail "unpacking placed no $file"
done
for program in dazov dazov-cli; do
  [[ -x "$root/usr/bin/$program" ]] || fail "usr/bin/$program is not executable"
done

lintian_log="$scratch/lintian.log"
lintian --fail-on error "$package" >"$lintian_log" 2>&1 || fail "lintian:"
cat "$lintian_log"

changelog_head=$(zcat "$root/usr/share/doc/dazov/changelog.gz" | head -n 1)
[[ $changelog_head == "dazov ($version) "* ]] ||
  fail "the changelog's last entry is not version $version: $changelog_head"

# Every line a program's help prints appears in its rendered manual page.
check_manual() {
  local program=$1 page=$2
  shift 2
  local rendered line
  rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null | sed 's/^ *//')
  while IFS= read -r line; do
    line=$(sed 's/^ *//' <<<"$line")
    [[ -z $line ]] && continue
    grep -qxF -- "$line" <<<"$rendered" || fail "$(basename "$page") lacks '$line' of $*"
  done < <("$program" "$@")
}
bin="$root/usr/bin"
man1="$root/usr/share/man/man1"
check_manual "$bin/dazov" "$man1/dazov.1.gz" --help
check_manual "$bin/dazov-cli" "$man1/dazov-cli.1.gz" --help
for command in ports receive send convert info; do
  check_manual "$bin/dazov-cli" "$man1/dazov-cli.1.gz" "$command" --help
done

# Each text that says what the program does names every kind of thing it moves.
names_all_kinds() {
  local where=$1 text=$2 word
  shift 2
  for word in "$@"; do
    grep -qi -- "$word" <<<"$text" || fail "$where does not mention $word"
  done
}
names_all_kinds "the package description" "$(dpkg-deb -f "$package" Description)" \
  tape snapshot cartridge picture
names_all_kinds "the desktop entry's comment" \
  "$(grep '^Comment=' "$root"/usr/share/applications/*.desktop)" tape snapshot cartridge
names_all_kinds "the metainfo" "$(cat "$root"/usr/share/metainfo/*.xml)" \
  tape snapshot cartridge picture
for page in dazov dazov-cli; do
  rendered=$(MANWIDTH=200 man -l "$man1/$page.1.gz" 2>/dev/null)
  names_all_kinds "$page(1)" "$rendered" tape snapshot cartridge picture
  examples=$(sed -n '/^EXAMPLES$/,/^SEE ALSO$/p' <<<"$rendered")
  names_all_kinds "the EXAMPLES of $page(1)" "$examples" block tape snapshot cartridge convert
done

((failed == 0)) && echo "$package_name: $(dpkg-deb -f "$package" Depends)"
exit "$failed"
