#!/usr/bin/env bash
# --version and --help of the window program and the message server, run as a
# user would: they answer at once, with no display and no session bus to
# reach, and write nothing.  Any other argument leaves the window program
# starting as usual.
#   information_options_test.sh CONVTAUX MSG_SERV VERSION
set -u
convtaux=$1
msg_serv=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME EXPECTED_STATUS COMMAND...: runs with no display and no bus in an
# empty folder; keeps standard output and error in $work/NAME.out/.err.
run() {
  local name=$1 expected=$2; shift 2
  checks=$((checks + 1))
  mkdir -p "$work/$name.cwd"
  (cd "$work/$name.cwd" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \
      DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent XDG_CONFIG_HOME="$work/$name.config" \
      timeout -s KILL 10 "$@" >"$work/$name.out" 2>"$work/$name.err")
  local status=$?
  [ "$status" -eq "$expected" ] || fail "$name: status $status, expected $expected: $(cat "$work/$name.err")"
  [ -z "$(ls -A "$work/$name.cwd")" ] || fail "$name: left files in its folder"
  [ ! -e "$work/$name.config" ] || fail "$name: wrote settings"
}

expect_output() {  # NAME TEXT: standard output is exactly TEXT
  [ "$(cat "$work/$1.out")" = "$2" ] || fail "$1: printed '$(cat "$work/$1.out")', expected '$2'"
}

run convtaux-version 0 "$convtaux" --version
expect_output convtaux-version "convtaux $version"
run convtaux-help 0 "$convtaux" --help
grep -q -- '--version' "$work/convtaux-help.out" || fail "convtaux --help does not list --version"
grep -q '^Usage : convtaux \[--version | --help\]$' "$work/convtaux-help.out" \
  || fail "convtaux --help does not begin with its French usage line"

run msg_serv-version 0 "$msg_serv" --version
expect_output msg_serv-version "MSG_SERV.EXE $version"
run msg_serv-help 0 "$msg_serv" --help
for option in --log --items --map-suffix --version --help; do
  grep -q -- "$option" "$work/msg_serv-help.out" || fail "MSG_SERV.EXE --help does not list $option"
done
run msg_serv-bad-option 2 "$msg_serv" --bogus
grep -q '^usage: MSG_SERV.EXE' "$work/msg_serv-bad-option.err" || fail "MSG_SERV.EXE --bogus: no usage on standard error"
[ ! -s "$work/msg_serv-bad-option.out" ] || fail "MSG_SERV.EXE --bogus: wrote on standard output"

# A full disk: the answer cannot be written, and the status says so.
if [ -w /dev/full ]; then
  checks=$((checks + 1))
  "$convtaux" --version >/dev/full 2>/dev/null && fail "convtaux --version >/dev/full ended with status 0"
  checks=$((checks + 1))
  "$msg_serv" --version >/dev/full 2>/dev/null && fail "MSG_SERV.EXE --version >/dev/full ended with status 0"
fi

# Any other argument is ignored: the window starts and waits for the user
# (status 124 once timeout ends it).
checks=$((checks + 1))
mkdir -p "$work/other.cwd" "$work/other.runtime"
chmod 700 "$work/other.runtime"
(cd "$work/other.cwd" && env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY QT_QPA_PLATFORM=offscreen \
    XDG_RUNTIME_DIR="$work/other.runtime" XDG_CONFIG_HOME="$work/other.config" \
    timeout -s TERM 3 "$convtaux" --versio -platform xcb >/dev/null 2>&1)
status=$?
[ "$status" -eq 124 ] || fail "convtaux with other arguments ended on its own with status $status"

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
