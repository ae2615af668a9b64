#!/usr/bin/env bash
# Starts the real converter program, with and without a session bus, lets it
# run its whole start-up and message loop for a moment, and checks that a
# normal run leaves no log file and no settings file behind.
#   program_start_test.sh CONVTAUX DBUS_CONFIG
set -u
program=$1
bus_config=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

run_once() {
  local label=$1; shift
  mkdir -p "$work/$label/cwd" "$work/$label/config" "$work/$label/runtime"
  chmod 700 "$work/$label/runtime"
  (
    cd "$work/$label/cwd" || exit 99
    env XDG_CONFIG_HOME="$work/$label/config" XDG_RUNTIME_DIR="$work/$label/runtime" \
        QT_QPA_PLATFORM=offscreen "$@" timeout -s TERM 3 "$program"
  ) >"$work/$label/out" 2>&1
  local status=$?
  # 124: still running when the timeout ended it, as a window waiting for the user.
  if [ "$status" -ne 124 ]; then
    echo "FAIL [$label]: the program ended on its own with status $status"
    cat "$work/$label/out"
    failures=$((failures + 1))
  fi
  if [ -n "$(ls -A "$work/$label/cwd")" ]; then
    echo "FAIL [$label]: a normal run left files in its folder: $(ls -A "$work/$label/cwd")"
    failures=$((failures + 1))
  fi
  if [ -n "$(ls -A "$work/$label/config")" ]; then
    echo "FAIL [$label]: a run without changes wrote settings"
    failures=$((failures + 1))
  fi
}

run_once no-bus env -u DBUS_SESSION_BUS_ADDRESS
run_once with-bus dbus-run-session --config-file="$bus_config" --

passed=$((2 * 3 - failures))
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
