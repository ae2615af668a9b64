#!/usr/bin/env bash
# A full runtime folder ($XDG_RUNTIME_DIR, a small tmpfs) is an ordinary
# failure for MSG_SERV.EXE and convtaux-report, never a SIGBUS:
#  1. full before the server starts: the server stops with an error naming
#     the lack of space, before "ready";
#  2. filled after the server laid its block out: 40 reports at once all end
#     normally, and each record is in the server's log or the report's own.
#   full_runtime_folder_test.sh MSG_SERV CONVTAUX_REPORT
# Needs root for a tmpfs in a mount namespace of its own; exits 77 otherwise.
set -euo pipefail
server=$1
report=$2
if [ -z "${CONVTAUX_IN_MOUNT_NS:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "needs root to mount a small tmpfs"; exit 77; }
  exec env CONVTAUX_IN_MOUNT_NS=1 unshare --mount --propagation private -- \
    dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
runtime=$work/runtime
mkdir -m 0700 "$runtime"
server_pid=
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  [ -z "$server_pid" ] || wait "$server_pid" 2>/dev/null || true
  umount "$runtime" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen
cd "$work"

fill() { dd if=/dev/zero of="$runtime/fill" bs=4k status=none 2>/dev/null || true; }

# 1. Full before the server starts.
mount -t tmpfs -o size=64k,mode=0700 tmpfs "$runtime"
fill
status=0
err=$(timeout 30 "$server" 2>&1 >/dev/null) || status=$?
echo "1. full folder: server status $status: $err"
[ "$status" = 1 ]
grep -q "No space left on device" <<<"$err"
umount "$runtime"

# 2. Filled after the block was laid out.
mount -t tmpfs -o size=160k,mode=0700 tmpfs "$runtime"
"$server" >server.out 2>server.err &
server_pid=$!
for _ in $(seq 300); do grep -q "^ready handle" server.out && break; sleep 0.1; done
grep -q "^ready handle [1-9]" server.out || { cat server.out server.err; exit 1; }
fill
pids=()
for i in $(seq 40); do
  "$report" --wait 30000 --code 8 "plein-$i" 2>"report-$i.err" &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  if [ "$rc" != 0 ]; then
    echo "report $((i + 1)) ended with status $rc: $(cat "report-$((i + 1)).err")"
    failed=$((failed + 1))
  fi
done
kill "$server_pid"
wait "$server_pid" || true
server_pid=
collected=$(( $(stat -c %s MSG_SERV.LOG 2>/dev/null || echo 0) / 720 ))
own=$(( $(stat -c %s convtaux-report.LOG 2>/dev/null || echo 0) / 720 ))
echo "2. filled folder: $failed of 40 reports failed; $collected records collected, $own in the reports' log"
[ "$failed" = 0 ]
[ $((collected + own)) = 40 ]
