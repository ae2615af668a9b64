#!/usr/bin/env bash
# The real program on Xvfb, read as a screen reader reads it: a session bus
# of its own (dbus-run-session) starts the accessibility bus and its registry
# on demand, the program exports its tree there (QT_LINUX_ACCESSIBILITY_ALWAYS_ON,
# as a desktop with a screen reader running asks it to), and a pyatspi client
# walks the tree (screen_reader_tree.py), then drives the window with real
# X key and wheel events and reads what they did (screen_reader_keys.py).
#   screen_reader_test.sh CONVTAUX XVFB_SCRIPT
set -u
if [ -z "${CONVTAUX_IN_SESSION:-}" ]; then
  CONVTAUX_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
fi
program=$1
source "$2"
here=$(dirname "$0")
work=$(mktemp -d)
app_pid=
xvfb_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb || exit 1
export DISPLAY=:$display_number
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/out" 2>&1 &
app_pid=$!
for _ in $(seq 100); do
  xdotool search --onlyvisible --name '^Programme de conversion rapide' >/dev/null 2>&1 && break
  sleep 0.05
done
# The system's Python, where Debian's pyatspi lives.  First the tree as it
# stands, then real keys and wheel turns read back through the bus.
/usr/bin/python3 "$here/screen_reader_tree.py"
status=$?
/usr/bin/python3 "$here/screen_reader_keys.py" || status=1
kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: the program ended: $(cat "$work/out")"; status=1; }
[ "$status" -eq 0 ] && echo "screen reader checks passed"
exit "$status"
