#!/usr/bin/env bash
# vq as a screen reader meets it: the real program on a private X server, with the AT-SPI
# accessibility bus of a private session bus (both started here), its accessible tree walked
# over AT-SPI. Every control that takes the focus has a name. QUILLET_ATSPI_NAMES=FILE keeps
# the list of names.
set -uo pipefail
vq=$1
walk=$2
scratch=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || fail "at-spi2-core is not installed"

# A session bus of our own; the accessibility bus and its registry are started on it on demand.
dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$scratch/bus"
bus=$(sed -n 1p "$scratch/bus")
pids+=("$(sed -n 2p "$scratch/bus")")
[ -n "$bus" ] || fail "no session bus"

program=$scratch/program
mkdir -p "$program" "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
bin=$(dirname "$vq")
cp -r "$vq" "$bin/vq.wav" "$bin/vq.png" "$bin/user.cds" "$bin/field_load.cds" "$bin/vqdown" \
      "$program/"
common=(PATH="$PATH" HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run"
        DBUS_SESSION_BUS_ADDRESS="$bus")
/usr/bin/env -i "${common[@]}" /usr/libexec/at-spi-bus-launcher --launch-immediately \
    >/dev/null 2>&1 &
pids+=($!)
sleep 1
# The program on an X server of its own; a server that goes away under it (another test's
# display taken over) is made anew, up to three times.
vq_up=
for attempt in 1 2 3; do
  : >"$scratch/display"
  exec 3>"$scratch/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 100); do [ "$(wc -l <"$scratch/display")" -ge 1 ] && break; sleep 0.1; done
  display=:$(head -1 "$scratch/display")
  [ "$display" != ":" ] || { kill "$xvfb" 2>/dev/null; continue; }
  /usr/bin/env -i "${common[@]}" DISPLAY="$display" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
      "$program/vq" >"$scratch/vq.log" 2>&1 &
  vq_pid=$!
  sleep 3
  if kill -0 "$vq_pid" 2>/dev/null; then
    pids+=("$vq_pid" "$xvfb")
    vq_up=yes
    break
  fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
done
[ -n "$vq_up" ] || { cat "$scratch/vq.log"; fail "the program did not start"; }
/usr/bin/env -i "${common[@]}" DISPLAY="$display" timeout 120 "$python" "$walk" >"$scratch/names" 2>&1
status=$?
[ "$status" = 0 ] || { echo "--- vq said:"; cat "$scratch/vq.log"; }
cat "$scratch/names"
[ -n "${QUILLET_ATSPI_NAMES:-}" ] && cp "$scratch/names" "$QUILLET_ATSPI_NAMES"
[ "$status" = 0 ] || fail "the accessible tree has controls without a name (status $status)"
echo "ok"
