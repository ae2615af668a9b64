#!/usr/bin/env bash
# The real program under one real Wayland desktop (weston, GNOME's mutter,
# KDE's KWin or sway), windowed in Xvfb and driven by real X key events
# (xdotool) through the desktop's own keyboard handling:
#  - the frame: the desktop's own where it offers one (KWin and sway agree to
#    draw it: xdg-decoration mode 2), the program's strip where it does not
#    (weston, mutter); a fixed size either way;
#  - the desktop's maximise and full-screen keys on the main window, the
#    help window, a message box and the close question: the program lives
#    through each;
#  - keys held with Alt, Super or Ctrl+Alt type nothing into the rate field,
#    the keypad types digits;
#  - Alt+F4 asks "Enregistrer les modifications ?" and Enter (yes) saves:
#    the program ends with status 0 and Convtaux.ini holds the typed rate.
#   desktop_window_test.sh DESKTOP CONVTAUX XVFB_SCRIPT WESTON_SCRIPT DESKTOPS_SCRIPT
set -u
desktop=$1
program=$2
source "$3"
source "$4"
source "$5"
work=$(mktemp -d)
app_pid=
xvfb_pid=
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  stop_desktop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work" "${desktop_work:-}"
}
trap cleanup EXIT
failures=0
checks=0
check() {  # check DESCRIPTION COMMAND...: one check, failed when COMMAND fails
  local what=$1; shift
  checks=$((checks + 1))
  "$@" || { echo "FAIL: $what"; failures=$((failures + 1)); }
}
finish() {
  echo "$desktop: $((checks - failures)) passed, $failures failed"
  [ "$failures" -eq 0 ]
  exit
}
title="Programme de conversion rapide pour l'EURO Win 95 V2.0"
box_title="Convtaux for Windows 3.x or Win 95"

# The desktop's keys for maximise and full screen (none: it has no binding).
case $desktop in
  weston) large_keys=(super+shift+m super+shift+f) ;;
  mutter) large_keys=(super+Up alt+F10) ;;
  kwin) large_keys=(super+Prior) ;;
  sway) large_keys=(super+f) ;;
  *) echo "unknown desktop $desktop"; exit 2 ;;
esac

start_xvfb || exit 1
export DISPLAY=:$display_number
start_desktop "$desktop" || exit 1
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
protocol=$work/protocol
env -u DBUS_SESSION_BUS_ADDRESS XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
    QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$desktop_socket" WAYLAND_DEBUG=client \
    "$program" >"$work/out" 2>"$protocol" &
app_pid=$!

alive() { kill -0 "$app_pid" 2>/dev/null; }
count() { grep -cE "$1" "$protocol" 2>/dev/null; }
# Keyboard focus given to one of the program's surfaces: each window that
# takes the focus adds one (weston also counts one per state change).
focus_count() { count 'wl_keyboard@[0-9]+\.enter\('; }
wait_focus_after() {  # wait_focus_after N: until the focus has come N+1 times
  for _ in $(seq 300); do
    [ "$(focus_count)" -gt "$1" ] && return 0
    alive || return 1
    sleep 0.05
  done
  return 1
}
keys() {  # keys KEY...: real key events into the desktop's window
  xdotool windowfocus --sync "$desktop_x11_window" 2>/dev/null
  xdotool key --delay 120 "$@"
}
# The desktop's maximise and full-screen keys on the focused window; the
# program must outlive each.
try_large_states() {  # try_large_states WHAT
  local binding
  for binding in "${large_keys[@]}"; do
    keys "$binding"
    # No event says that a desktop ignored the key (mutter and KWin do, for a
    # fixed size): the program is watched for a while instead.
    sleep 1.5
    check "$1, $binding: the program lives" alive
    alive || { grep -v '^\[' "$protocol" | tail -n5; finish; }
  done
}

# Whether the window titled $1 told the desktop its size is fixed (minimum =
# maximum: no maximise offered).
fixed_size() {
  local toplevel min max
  toplevel=$(grep -oE "xdg_toplevel@[0-9]+\.set_title\(\"$1\"\)" "$protocol" | tail -n1 | grep -oE '^xdg_toplevel@[0-9]+')
  [ -n "$toplevel" ] || return 1
  min=$(grep -oE "$toplevel\.set_min_size\([0-9]+, [0-9]+\)" "$protocol" | tail -n1 | grep -oE '[0-9]+, [0-9]+')
  max=$(grep -oE "$toplevel\.set_max_size\([0-9]+, [0-9]+\)" "$protocol" | tail -n1 | grep -oE '[0-9]+, [0-9]+')
  [ -n "$min" ] && [ "$min" != "0, 0" ] && [ "$min" = "$max" ]
}

wait_focus_after 0 || { check "the window shows and takes the focus" false; cat "$work/out"; finish; }
sleep 0.5
check "the window sets its whole title" grep -qF "set_title(\"$title\")" "$protocol"
min=$(grep -oE 'xdg_toplevel@[0-9]+\.set_min_size\([0-9]+, [0-9]+\)' "$protocol" | head -n1 | grep -oE '[0-9]+, [0-9]+')
max=$(grep -oE 'xdg_toplevel@[0-9]+\.set_max_size\([0-9]+, [0-9]+\)' "$protocol" | head -n1 | grep -oE '[0-9]+, [0-9]+')
check "the size is fixed (min $min, max $max)" test -n "$min" -a "$min" = "$max"
case $desktop in
  kwin|sway)
    check "the desktop draws the frame (server-side decoration)" \
      grep -qE 'zxdg_toplevel_decoration_v1@[0-9]+\.configure\(2\)' "$protocol"
    check "no strip of the program's own: the window is 430 x 307 ($min)" test "$min" = "430, 307" ;;
  *)
    check "the program's own strip above the window ($min)" test "$min" = "432, 333" ;;
esac

try_large_states "main window"

# Now and then weston's x11 backend passes no key at all to its clients
# (the same run's pointer works): a key no binding takes, Shift alone, shows
# whether keys reach the program.  Without them the steps below would test
# nothing of the program.
keys_reach_program() {
  local before
  before=$(count 'wl_keyboard@[0-9]+\.key\(')
  keys shift
  for _ in $(seq 60); do
    [ "$(count 'wl_keyboard@[0-9]+\.key\(')" -gt "$before" ] && return 0
    sleep 0.05
  done
  return 1
}
if ! keys_reach_program; then
  echo "NOTE: $desktop passed no key to the program; the keyboard steps were not tried"
  finish
fi

# The help window (the help button: three Shift+Tab from the francs field),
# its large states, then Escape closes it.
focus=$(focus_count)
keys shift+Tab shift+Tab shift+Tab space
wait_focus_after "$focus" || check "the help button opens the help window" false
check "the help window shows" grep -qF 'set_title("Aide de Convtaux")' "$protocol"
try_large_states "help window"
keys Escape
sleep 1

# The rate field (two Tab from the help button), its text selected, then
# 3, four shortcuts that must type nothing, keypad 5.
keys Num_Lock Tab Tab Home shift+End 3 alt+1 super+1 ctrl+alt+1 alt+KP_2 KP_5
# Apply (Shift+Tab again): "Format du taux Correct !".
focus=$(focus_count)
keys shift+Tab space
wait_focus_after "$focus" || check "applying shows a message box" false
check "the message box has the application title" grep -qF "set_title(\"$box_title\")" "$protocol"
check "the message box has a fixed size" fixed_size "$box_title"
try_large_states "message box"
keys Return
sleep 1

# Alt+F4: the question, its own large states, then Enter (yes) saves.
focus=$(focus_count)
keys alt+F4
wait_focus_after "$focus" || check "Alt+F4 asks the question" false
check "the question is titled Confirm" grep -qF 'set_title("Confirm")' "$protocol"
check "the question has a fixed size" fixed_size Confirm
try_large_states "close question"
keys Return
for _ in $(seq 200); do alive || break; sleep 0.05; done
# The program ends by itself once its windows are gone (it does not wait
# for Qt's own Wayland teardown, which can hang).
if alive; then
  check "Enter (yes) on the question ends the program" false
else
  wait "$app_pid"
  status=$?
  app_pid=
  check "the program ends with status 0 (got $status)" test "$status" -eq 0
fi
ini=$work/config/Convtaux.ini
check "the save holds the rate typed, nothing from the shortcuts ($(grep FFTaux "$ini" 2>/dev/null))" \
  grep -qx 'FFTaux=35' "$ini"
finish
