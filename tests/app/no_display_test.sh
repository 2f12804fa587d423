#!/usr/bin/env bash
# vq started where no desktop runs (a terminal, an ssh login, a DISPLAY whose server is gone):
# one line in Chinese and English that points to vqcal, status 1, no abort and no core dump,
# and nothing written into its program folder or the user's.
set -uo pipefail
vq=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
before=$(ls -A "$(dirname "$vq")")
for case in "nothing" "DISPLAY=:87" "WAYLAND_DISPLAY=wayland-87"; do
  extra=()
  [ "$case" = nothing ] || extra=("$case")
  err=$scratch/err
  env -i PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" "${extra[@]}" \
      "$vq" >/dev/null 2>"$err"
  status=$?
  [ "$status" = 1 ] || fail "$case: status $status, not 1: $(cat "$err")"
  [ "$(wc -l <"$err")" = 1 ] || fail "$case: not one line: $(cat "$err")"
  grep -q "图形桌面" "$err" || fail "$case: no Chinese: $(cat "$err")"
  grep -q "graphical desktop" "$err" || fail "$case: no English: $(cat "$err")"
  grep -q "vqcal" "$err" || fail "$case: vqcal not named: $(cat "$err")"
done
[ -z "$(ls -A "$scratch/home")" ] || fail "the home folder was written: $(ls -A "$scratch/home")"
[ "$(ls -A "$(dirname "$vq")")" = "$before" ] || fail "the program folder changed"
echo "ok"
