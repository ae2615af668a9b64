#!/usr/bin/env bash
# The real program on a real X server (Xvfb), driven by real X key events:
#  - its frame tells the window manager (_MOTIF_WM_HINTS) to offer minimise
#    and close but neither maximise nor resize;
#  - Enter pressed on an error box closes it, and its release, which reaches
#    the amount field, brings no second box.
#   real_window_test.sh CONVTAUX XVFB_SCRIPT
set -u
program=$1
source "$2"
work=$(mktemp -d)
app_pid=
xvfb_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

start_xvfb || exit 1
export DISPLAY=:$display_number
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=xcb "$program" >"$work/out" 2>&1 &
app_pid=$!

box_title='^Convtaux for Windows 3.x or Win 95$'
wait_for() {  # wait_for NAME_REGEX: the id of the visible window, or nothing
  for _ in $(seq 100); do
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

window=$(wait_for '^Programme de conversion rapide') || { fail "the window did not show"; cat "$work/out"; exit 1; }

# _MOTIF_WM_HINTS: flags, functions, decorations, ...  Functions: 1 all (the
# others then name what is taken away), 2 resize, 4 move, 8 minimise,
# 16 maximise, 32 close.
hints=$(xprop -id "$window" _MOTIF_WM_HINTS)
functions=$(( $(echo "$hints" | sed -E 's/.*= *[^,]+, *([^,]+),.*/\1/') ))
allowed=$functions
(( functions & 1 )) && allowed=$(( ~functions ))
(( allowed & 2 )) && fail "the frame may be resized: $hints"
(( allowed & 16 )) && fail "the frame may be maximised: $hints"
(( allowed & 8 )) || fail "the frame may not be minimised: $hints"
(( allowed & 32 )) || fail "the frame may not be closed: $hints"

# "1.." in the francs field (it has the focus at start-up): the error box.
sleep 0.3
xdotool type --delay 80 "1.."
box=$(wait_for "$box_title") || fail "typing 1.. showed no error box"
if [ -n "${box:-}" ]; then
  # Enter as a user presses it: down on the box, up a moment later.
  xdotool keydown Return
  sleep 0.3
  xdotool keyup Return
  sleep 0.5
  if xdotool search --onlyvisible --name "$box_title" >/dev/null 2>&1; then
    fail "the release of Enter brought a new box"
    xdotool key Return
  fi
fi
kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/out")"

echo "$((6 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
