#!/usr/bin/env bash
# Makes the Debian package from a built tree, then checks its name, its control fields and
# that unpacking it places each file given.
#   check_debian_package.sh BUILD_DIR VERSION FILE...
set -euo pipefail
build_dir=$1
package_name="dazov_${2}_$(dpkg --print-architecture).deb"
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

dpkg-deb -x "$package" "$scratch/root"
for file in "$@"; do
  [[ -f "$scratch/root/$file" ]] || fail "unpacking placed no $file"
done
[[ -x "$scratch/root/usr/bin/dazov" ]] || fail "usr/bin/dazov is not executable"

((failed == 0)) && echo "$package_name: $(dpkg-deb -f "$package" Depends)"
exit "$failed"
