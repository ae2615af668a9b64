#!/usr/bin/env bash
# Runs a command as an ordinary user: as uid/gid 65534 with a home of its own
# when started as root (root ignores file modes), as it stands otherwise.
#   as_plain_user.sh COMMAND [ARGS...]
set -euo pipefail
if [ "$(id -u)" != 0 ]; then
  exec "$@"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chown 65534:65534 "$home"
status=0
setpriv --reuid=65534 --regid=65534 --clear-groups \
  env HOME="$home" XDG_RUNTIME_DIR= "$@" || status=$?
exit "$status"
