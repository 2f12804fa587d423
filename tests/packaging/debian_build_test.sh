#!/usr/bin/env bash
# The debian/ folder: `dpkg-buildpackage -us -uc` in a copy of the source builds the same
# package as `cpack -G DEB` of a finished build (the same files, the same dependencies), and
# lintian finds no error in the package or its source.
set -euo pipefail
source_dir=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
copy=$scratch/src/quillet-$version
mkdir -p "$copy"
# The files of the source tree, without any build folder in it.
if git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$copy")
else
  (cd "$source_dir" && tar --exclude='./build*' --exclude='./.git' -cf - .) | tar -C "$copy" -xf -
fi
jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))
(cd "$copy" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc >"$scratch/log" 2>&1) ||
  { tail -40 "$scratch/log"; fail "dpkg-buildpackage failed"; }
deb=$scratch/src/quillet_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no package $deb"

(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/cpack" >/dev/null)
quick=$(ls "$scratch"/cpack/quillet_*.deb)
files() { dpkg-deb -c "$1" | awk '{print $6}' | grep -vx './' | sort; }
diff <(files "$quick") <(files "$deb") || fail "the two packages hold different files"
fields() { dpkg-deb -f "$1" "$2" | tr ',' '\n' | sed 's/^ *//' | sort; }
for field in Package Version Architecture Maintainer Depends Recommends Section; do
  diff <(fields "$quick" "$field") <(fields "$deb" "$field") || fail "the two packages' $field differ"
done
# The descriptions alike, line for line.
[ "$(dpkg-deb -f "$quick" Description)" = "$(dpkg-deb -f "$deb" Description)" ] ||
  fail "the two packages' descriptions differ"

command -v lintian >/dev/null || fail "lintian is not installed"
lintian_says=$(lintian "$scratch"/src/quillet_"${version}"_*.changes 2>&1 |
               grep -v '^running with root privileges' || true)
[ -z "$lintian_says" ] || echo "$lintian_says"
grep -q '^E:' <<<"$lintian_says" && fail "lintian finds errors"
echo "ok"
