#!/usr/bin/env bash
# On a private session bus that can start the message server (the service
# file of this build), with no server running: whatever the order of the
# library's start-up, of the program's own Qt application object (or none)
# and of LinkErrorReports, a wait > 0 has the bus start the server and the
# error link links to it.  Then, with a state folder the server cannot make
# (it ends at start-up with status 1), the wait ends as soon as the bus says
# so: long before the 10 minutes asked for, which the test's time limit
# would cut.
#   link_activation_test.sh LINK_ORDERS SESSION_BUS_CONF
set -euo pipefail
program=$1
bus_conf=$2
service=org.convtaux.TCFMapServ

if [[ -z ${CONVTAUX_ON_BUS:-} ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir "$work/bus" "$work/run"
  touch "$work/not-a-folder"
  for case in modules-then-link:state link-only:state modules-app-link:state app-modules-link:state \
              modules-then-link:no-state app-modules-link:no-state; do
    order=${case%%:*} state=${case#*:}
    rm -rf "$work/runtime" "$work/state"
    mkdir -m 0700 "$work/runtime"
    # The server the bus starts gets the bus's environment.
    state_home=$work/state
    [[ $state == no-state ]] && state_home=$work/not-a-folder/state
    echo "--- $order, $state"
    (cd "$work/bus" && env CONVTAUX_ON_BUS=1 CONVTAUX_WORK="$work" XDG_RUNTIME_DIR="$work/runtime" \
       XDG_STATE_HOME="$state_home" dbus-run-session --config-file="$bus_conf" -- \
       bash "$0" "$program" "$bus_conf" "$order" "$state")
  done
  exit 0
fi

order=$3 state=$4 work=$CONVTAUX_WORK
bus_call() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "org.freedesktop.DBus.$1" "${@:2}"
}
server_runs() { bus_call NameHasOwner "string:$service" | grep -q "boolean true"; }

! server_runs || { echo "a server runs already"; exit 1; }
bus_call ListActivatableNames | grep -q "$service" || { echo "the bus cannot start the server"; exit 1; }

if [[ $state == state ]]; then
  out=$(cd "$work/run" && "$program" "$order" 60000)
  echo "$out"
  [[ $out == "linked: 1" ]]
  server_runs
  pid=$(bus_call GetConnectionUnixProcessID "string:$service" | awk '/uint32/ {print $2}')
  kill -TERM "$pid"
else
  out=$(cd "$work/run" && "$program" "$order" 600000)
  echo "$out"
  [[ $out == "linked: 0" ]]
  ! server_runs
fi
