#!/usr/bin/env bash
# MSG_SERV.EXE answers only callers of its own user: on a bus that lets any
# user connect, a call from uid 65534 gets AccessDenied while ours is served.
#   msg_serv_other_user_test.sh BUS_CONFIG
# Runs as root (to act as another user); exits 77 (skipped) otherwise.
set -euo pipefail
[ "$(id -u)" = 0 ] || { echo "needs root to call as another user"; exit 77; }
config=$1

exec dbus-run-session --config-file="$config" -- bash -c '
set -euo pipefail
call() {
  "$@" dbus-send --session --print-reply --dest=org.convtaux.TCFMapServ /TCFMapServ \
    org.convtaux.TCFMapServ.FReadFMapName int32:1 2>&1 || true
}
own=$(call env)
other=$(call setpriv --reuid=65534 --regid=65534 --clear-groups)
pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.convtaux.TCFMapServ | awk "/uint32/ {print \$2}")
kill "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
echo "own user: $own"
echo "other user: $other"
grep -q "string \"MSG_SERV.EXE\"" <<<"$own"
grep -q "org.freedesktop.DBus.Error.AccessDenied" <<<"$other"
! grep -q "MSG_SERV.EXE" <<<"$other"
'
