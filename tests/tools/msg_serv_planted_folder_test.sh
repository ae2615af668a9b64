#!/usr/bin/env bash
# Without a private runtime folder, MSG_SERV.EXE keeps its queues and block in
# /tmp/convtaux-*-<uid>.  When another user made that folder first, the server
# uses none of it and stops with an error that names the folder.
#   msg_serv_planted_folder_test.sh MSG_SERV
# Runs as root (to plant as one user and run as another); exits 77 otherwise.
set -euo pipefail
[ "$(id -u)" = 0 ] || { echo "needs root to act as two users"; exit 77; }
server=$1
uid=65533   # a user id of its own, so no other program's folders are touched
planted=/tmp/convtaux-queues-$uid
[ ! -e "$planted" ] || { echo "$planted exists already"; exit 77; }
home=$(mktemp -d)
trap 'rm -rf "$home" "$planted"' EXIT   # nothing else is made: see below
chown $uid "$home"
mkdir -m 0777 "$planted"   # root's, open to all

status=0
err=$(cd "$home" && setpriv --reuid=$uid --regid=$uid --clear-groups \
  env -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS HOME="$home" QT_QPA_PLATFORM=offscreen \
  timeout 20 "$server" 2>&1 >/dev/null) || status=$?
echo "status $status: $err"
[ "$status" = 1 ]
grep -q "$planted" <<<"$err"
# Nothing was put into the planted folder.
[ -z "$(ls -A "$planted")" ]
# Nor any other folder of that user.
[ ! -e /tmp/convtaux-blocks-$uid ]
