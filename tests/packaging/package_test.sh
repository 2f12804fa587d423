#!/usr/bin/env bash
# `cmake --install` and `cpack -G DEB` of a finished build: the layout under /usr, a desktop
# entry and AppStream metadata that pass their validators, the icon at every theme size, the
# manual pages and the package's documents, and a package whose dependencies come from the
# libraries vq links and that lintian finds no error in.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

stage=$scratch/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null
usr=$stage/usr
program=$usr/lib/quillet
for f in vq vqcal vqcal-exchange vq.wav vq.png user.cds field_load.cds vq.ini installed-for-all-users \
         vqdown/RL.txt vqdown/vqdown.txt vqdown/holidays/2027.json vqdown/holidays/LICENSE \
         pictures/search.png; do
  [ -e "$program/$f" ] || fail "missing $program/$f"
done
# The commands on the PATH lead to the program folder, where vq finds its files.
[ "$(readlink "$usr/bin/vq")" = ../lib/quillet/vq ] || fail "usr/bin/vq is not the link"
[ "$(readlink "$usr/bin/vqcal")" = ../lib/quillet/vqcal ] || fail "usr/bin/vqcal is not the link"
# A fresh installation: an empty schedule, whatever the build's own bin/user.cds holds.
[ "$(sqlite3 "$program/user.cds" 'select count(*) from schedule')" = 0 ] || fail "user.cds not empty"

app=org.quillet.Quillet
desktop-file-validate "$usr/share/applications/$app.desktop"
grep -qx 'Exec=vq' "$usr/share/applications/$app.desktop" || fail "Exec is not vq"
appstreamcli validate --no-net "$usr/share/metainfo/$app.metainfo.xml"
for page in vq vqcal; do
  man=$usr/share/man/man1/$page.1.gz
  [ -f "$man" ] || fail "no manual page $page(1)"
  zcat "$man" | grep -q "^\.TH ${page^^} 1" || fail "$man is not $page(1)"
done
[ -f "$usr/share/doc/quillet/copyright" ] || fail "no copyright file"
[ -f "$usr/share/doc/quillet/changelog.gz" ] || fail "no changelog"
for size in 16 22 24 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/$app.png
  [ -f "$icon" ] || fail "no ${size}px icon"
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not $size x $size"
done

# The package, from the same install rules.
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >/dev/null)
deb=$(ls "$scratch"/deb/quillet_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6widgets6 libqt6dbus6 libqt6multimedia6 libsqlite3-0 libc6 qt6-qpa-plugins \
           qt6-wayland gstreamer1.0-plugins-good; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib"
done
contents=$(dpkg-deb -c "$deb")
grep -q "\./usr/share/applications/$app.desktop" <<<"$contents" || fail "no desktop entry"
grep -q "\./usr/lib/quillet/vq$" <<<"$contents" || fail "no program in the package"
# Debian's own checks: an error fails, the rest is shown.
command -v lintian >/dev/null || fail "lintian is not installed"
lintian_says=$(lintian "$deb" 2>&1 | grep -v '^running with root privileges' || true)
[ -z "$lintian_says" ] || echo "$lintian_says"
grep -q '^E:' <<<"$lintian_says" && fail "lintian finds errors"
echo "ok"
