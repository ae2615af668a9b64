#!/usr/bin/env bash
# On a private session bus that can start the message server (the project's
# service file) but whose server cannot make its state folder (it ends at
# start-up, status 1): a report asking to wait 10 minutes ends as soon as
# the bus answers, writes its own log and says why.  The test's time limit
# is far below the 10 minutes.
#   report_refused_start_test.sh CONVTAUX_REPORT SESSION_BUS_CONF
set -euo pipefail
report=$1
bus_conf=$2
service=org.convtaux.TCFMapServ

if [ -z "${CONVTAUX_ON_BUS:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -m 0700 "$work/runtime"
  mkdir "$work/bus" "$work/reports"
  touch "$work/not-a-folder"
  # The started server gets the bus's environment: a state folder under a file.
  status=0
  (cd "$work/bus" && env CONVTAUX_ON_BUS=1 CONVTAUX_WORK="$work" XDG_RUNTIME_DIR="$work/runtime" \
     XDG_STATE_HOME="$work/not-a-folder/state" \
     dbus-run-session --config-file="$bus_conf" -- bash "$0" "$@") || status=$?
  exit "$status"
fi

work=$CONVTAUX_WORK
bus_call() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "org.freedesktop.DBus.$1" "${@:2}"
}
bus_call ListActivatableNames | grep -q "$service" || { echo "the bus cannot start the server"; exit 1; }

cd "$work/reports"
status=0
err=$(timeout 120 "$report" --wait 600000 --code 8 "refusé" 2>&1) || status=$?
echo "report: status $status: $err"
[ "$status" = 0 ]
expected="convtaux-report: record written to the log file convtaux-report.LOG: the session bus could not start the message server: org.freedesktop.DBus.Error.Spawn.ChildExited: "
[ "${err#"$expected"}" != "$err" ]
[ "$(stat -c %s convtaux-report.LOG)" = 720 ]
! bus_call NameHasOwner "string:$service" | grep -q "boolean true"
