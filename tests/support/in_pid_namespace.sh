#!/usr/bin/env bash
# Runs a command as process 1 of a fresh PID namespace with a /proc of its
# own, where only the command's processes are listed:
#   in_pid_namespace.sh COMMAND [ARGS...]
# Making such a namespace needs CAP_SYS_ADMIN.  Where it is refused (an
# ordinary user, a container without that capability) the script says why
# and exits 77, which the test registers as "skipped" (SKIP_RETURN_CODE 77).
set -u
if ! refusal=$(unshare --pid --fork --mount-proc true 2>&1); then
  echo "SKIPPED: no PID namespace can be made here: ${refusal:-unshare failed}"
  exit 77
fi
exec unshare --pid --fork --mount-proc "$@"
