#!/usr/bin/env bash
# screenshot.sh [BUILD_DIR]: starts the real program on a virtual X server and
# writes docs/screenshot.png (the window's client area, as the program shows it
# once it is up).  Needs xvfb, xdotool and imagemagick (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bin/convtaux
[ -x "$program" ] || { echo "No $program: build first (bash scripts/build.sh default builds the build folder)" >&2; exit 1; }

runtime=$(mktemp -d /tmp/convtaux-shot.XXXXXX)
chmod 700 "$runtime"
config=$runtime/config   # a settings folder of its own: the window as a first start shows it
mkdir -p "$config"

source scripts/xvfb.sh
xvfb_pid=
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
start_xvfb

DISPLAY=:$display_number XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb \
  "$program" &
program_pid=$!
# The window as the program placed and sized it (no window manager: its client
# area is all there is).  Its title is the one the first activation gives it.
window=$(DISPLAY=:$display_number timeout 20 xdotool search --sync --onlyvisible \
           --name "^Programme de conversion rapide pour l'EURO" | head -n1)
sleep 1   # the first paint
X= Y= WIDTH= HEIGHT=
while IFS='=' read -r key value; do
  case $key in
    X | Y | WIDTH | HEIGHT) if [[ $value =~ ^[0-9]+$ ]]; then printf -v "$key" '%s' "$value"; fi ;;
  esac
done < <(DISPLAY=:$display_number xdotool getwindowgeometry --shell "$window")
[ -n "$X" ] && [ -n "$Y" ] && [ -n "$WIDTH" ] && [ -n "$HEIGHT" ] \
  || { echo "No geometry for the converter's window" >&2; exit 1; }
DISPLAY=:$display_number import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage docs/screenshot.png
echo "Wrote docs/screenshot.png"
