#!/usr/bin/env bash
# screenshot.sh [BUILD_DIR]: starts the real program on a virtual X server and
# writes docs/screenshot.png (the window's client area, as the program shows it
# once it is up).  Needs xvfb and imagemagick (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bin/convtaux
[ -x "$program" ] || { echo "No $program: build first (bash scripts/build.sh $build)" >&2; exit 1; }

runtime=$(mktemp -d /tmp/convtaux-shot.XXXXXX)
chmod 700 "$runtime"
config=$runtime/config   # a settings folder of its own: the window as a first start shows it
mkdir -p "$config"

display_number=97
while [ -e /tmp/.X11-unix/X$display_number ] || [ -e /tmp/.X$display_number-lock ]; do
  display_number=$((display_number + 1))
done
Xvfb :$display_number -screen 0 1024x640x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -e /tmp/.X11-unix/X$display_number ] && break
  sleep 0.05
done

DISPLAY=:$display_number XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb \
  "$program" &
program_pid=$!
sleep 2
# No window manager: the window's client area sits where the program placed it.
DISPLAY=:$display_number import -window root -crop 430x307+196+103 +repage docs/screenshot.png
echo "Wrote docs/screenshot.png"
