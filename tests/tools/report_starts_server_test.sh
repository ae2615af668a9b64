#!/usr/bin/env bash
# On a private session bus that can start the message server of this build
# (the project's service file), a report made while no server runs has the
# bus start it, links to it within its --wait and its record reaches the
# server's log; nothing goes to the report's own log.  On this machine as it
# is: no PID namespace.
#   report_starts_server_test.sh CONVTAUX_REPORT SESSION_BUS_CONF
set -euo pipefail
report=$1
bus_conf=$2
service=org.convtaux.TCFMapServ

if [ -z "${CONVTAUX_ON_BUS:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -m 0700 "$work/runtime"
  mkdir "$work/bus" "$work/state" "$work/reports"
  # The started server gets the bus's environment and folder: the same
  # runtime folder as the reports, its log in a folder of the test's own.
  status=0
  (cd "$work/bus" && env CONVTAUX_ON_BUS=1 CONVTAUX_WORK="$work" XDG_RUNTIME_DIR="$work/runtime" \
     XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=offscreen \
     dbus-run-session --config-file="$bus_conf" -- bash "$0" "$@") || status=$?
  exit "$status"
fi

work=$CONVTAUX_WORK
bus_call() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "org.freedesktop.DBus.$1" "${@:2}"
}
server_runs() { bus_call NameHasOwner "string:$service" | grep -q "boolean true"; }

server_runs && { echo "a server runs already"; exit 1; }
bus_call ListActivatableNames | grep -q "$service" || { echo "the bus cannot start the server"; exit 1; }

cd "$work/reports"
status=0
err=$(timeout 60 "$report" --wait 20000 --code 8 "à la demande" 2>&1) || status=$?
echo "report: status $status: $err"
[ "$status" = 0 ]
[ "$err" = "convtaux-report: record sent to the message server" ]
server_runs
[ ! -e convtaux-report.LOG ]

# Stop the started server (the bus's child), then look for the record.
pid=$(bus_call GetConnectionUnixProcessID "string:$service" | awk '/uint32/ {print $2}')
kill -TERM "$pid"
for _ in $(seq 100); do server_runs || break; sleep 0.1; done
! server_runs
logs=$(find "$work/bus" "$work/state" -name MSG_SERV.LOG)
echo "server log: $logs"
[ "$(wc -l <<<"$logs")" = 1 ]
[ "$(stat -c %s "$logs")" = 720 ]
LC_ALL=C grep -q $'\xe0 la demande' "$logs"   # the text in the log's code page
