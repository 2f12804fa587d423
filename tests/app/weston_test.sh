#!/usr/bin/env bash
# vq on a Wayland desktop: weston headless, once without XWayland (the program runs on Qt's
# Wayland platform instead of aborting) and once with it (the program runs through XWayland, as
# X11 windows). Each time the program keeps running and its windows appear on the screen.
# QUILLET_SHOTS=FOLDER keeps the screenshots.
set -uo pipefail
vq=$1
scratch=$(mktemp -d)
weston_pid=
vq_pid=
stop() {
  [ -n "$vq_pid" ] && kill "$vq_pid" 2>/dev/null && wait "$vq_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  vq_pid=
  weston_pid=
}
trap 'stop; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$scratch/weston.log" ] && tail -5 "$scratch/weston.log" >&2; exit 1; }
for tool in weston weston-screenshooter compare; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

bin=$(dirname "$vq")
run=$scratch/run
mkdir -p "$run"
chmod 700 "$run"

shoot() {  # a screenshot of the whole output into $1
  local before
  before=$(ls "$scratch"/shots 2>/dev/null)
  mkdir -p "$scratch/shots"
  (cd "$scratch/shots" && XDG_RUNTIME_DIR=$run WAYLAND_DISPLAY=quillet-test \
     timeout 10 weston-screenshooter >/dev/null 2>&1) || return 1
  local shot
  shot=$(ls -t "$scratch"/shots/*.png 2>/dev/null | head -1)
  [ -n "$shot" ] && mv "$shot" "$1"
}

for mode in native xwayland; do
  home=$scratch/home-$mode
  program=$scratch/program-$mode
  mkdir -p "$home" "$program"
  cp -r "$vq" "$bin/vq.wav" "$bin/vq.png" "$bin/user.cds" "$bin/field_load.cds" "$bin/vqdown" \
        "$program/"
  extra=()
  [ "$mode" = xwayland ] && extra=(--xwayland)
  XDG_RUNTIME_DIR=$run weston --backend=headless-backend.so --use-pixman --width=1280 \
      --height=800 --socket=quillet-test --idle-time=0 --debug --no-config "${extra[@]}" \
      >"$scratch/weston.log" 2>&1 &
  weston_pid=$!
  display=
  for _ in $(seq 100); do
    if [ -S "$run/quillet-test" ]; then
      [ "$mode" = native ] && break
      display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$scratch/weston.log")
      [ -n "$display" ] && break
    fi
    sleep 0.1
  done
  [ -S "$run/quillet-test" ] || fail "$mode: weston did not come up"
  [ "$mode" = native ] || [ -n "$display" ] || fail "weston started no XWayland"
  sleep 1
  shoot "$scratch/empty-$mode.png" || fail "$mode: no screenshot of the empty desktop"

  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$run" WAYLAND_DISPLAY=quillet-test \
      XDG_SESSION_TYPE=wayland ${display:+DISPLAY=$display} \
      "$program/vq" >"$scratch/vq-$mode.log" 2>&1 &
  vq_pid=$!
  sleep 6
  kill -0 "$vq_pid" 2>/dev/null || fail "$mode: the program ended: $(cat "$scratch/vq-$mode.log")"
  shoot "$scratch/quillet-$mode.png" || fail "$mode: no screenshot"
  changed=$(compare -metric AE "$scratch/empty-$mode.png" "$scratch/quillet-$mode.png" null: 2>&1)
  [ "${changed%%.*}" -gt 100000 ] 2>/dev/null ||
    fail "$mode: no window on the screen ($changed pixels changed)"
  if [ "$mode" = xwayland ]; then
    # Through XWayland the windows are X11 windows: the X server knows the main window.
    DISPLAY=$display xdotool search --name "Quillet" >/dev/null ||
      fail "through XWayland, the program has no X11 window"
  fi
  if [ -n "${QUILLET_SHOTS:-}" ]; then
    mkdir -p "$QUILLET_SHOTS" && cp "$scratch/quillet-$mode.png" "$QUILLET_SHOTS/"
  fi
  stop
  rm -f "$run"/quillet-test*
done
echo "ok"
