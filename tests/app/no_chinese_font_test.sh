#!/usr/bin/env bash
# vq on a desktop whose fonts have no Chinese: it says so on its error output and in a window,
# in English (readable without that font) and in Chinese, and starts all the same.
set -uo pipefail
vq=$1
fonts_conf=$2
scratch=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A program folder of its own, so that nothing of the build's is written.
program=$scratch/program
mkdir -p "$program" "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
bin=$(dirname "$vq")
cp -r "$vq" "$bin/vq.wav" "$bin/vq.png" "$bin/user.cds" "$bin/field_load.cds" "$bin/vqdown" \
      "$program/"
env -i PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" \
    QT_QPA_PLATFORM=offscreen FONTCONFIG_FILE="$fonts_conf" \
    "$program/vq" >/dev/null 2>"$scratch/err" &
pid=$!
for _ in $(seq 100); do
  grep -q "Install a Chinese font" "$scratch/err" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "Install a Chinese font" "$scratch/err" || fail "nothing said: $(cat "$scratch/err")"
grep -q "请安装中文字体" "$scratch/err" || fail "not in Chinese: $(cat "$scratch/err")"
kill -0 "$pid" 2>/dev/null || fail "the program did not go on"
echo "ok"
