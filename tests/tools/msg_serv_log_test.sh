#!/usr/bin/env bash
# MSG_SERV.EXE and convtaux-report when the server's log cannot take records,
# as a user meets it: every record is counted, and must be in exactly one of
# MSG_SERV.LOG and convtaux-report.LOG, where the report's line says.
#   msg_serv_log_test.sh MSG_SERV CONVTAUX_REPORT SERVICE_FILE
# Runs on a session bus of its own (dbus-run-session) and, as root, in a
# mount namespace of its own for a full and a read-only file system; the
# parts that need root are skipped otherwise.
set -euo pipefail
server=$1 report=$2 service=$3
if [ "$(id -u)" = 0 ] && [ -z "${CONVTAUX_IN_MOUNT_NS:-}" ]; then
  exec env CONVTAUX_IN_MOUNT_NS=1 unshare --mount --propagation private bash "$0" "$@"
fi
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "needs a session bus"; exit 77; }
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}" $(cat "$work"/*.pid 2>/dev/null); do kill "$p" 2>/dev/null || true; done
            wait || true
            umount "$work"/disk 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
mkdir -m 0700 "$XDG_RUNTIME_DIR"
mkdir "$work/reports"
fail() { echo "FAIL: $*"; exit 1; }
n=0
reset_reports() { n=0; rm -f "$work/reports/"*; }

# Starts the server in folder $1 with options $2...; waits for "ready".
start_server() {
  local folder=$1; shift
  (cd "$folder" && exec "$server" "$@" >"$work/server.out" 2>"$work/server.err") &
  server_pid=$!; pids+=("$server_pid")
  for _ in $(seq 200); do grep -q '^ready handle' "$work/server.out" 2>/dev/null && return 0; sleep 0.05; done
  fail "server did not start: $(cat "$work/server.err")"
}
stop_server() { kill "$server_pid"; wait "$server_pid" || true; }
# One report "rapport-N" waiting up to $1 ms; its line goes to reports/N.err.
run_report() {
  n=$((n + 1))
  report_number "$1" "$n"
}
# The same in the background.
start_report() {
  n=$((n + 1))
  report_number "$1" "$n" &
  sleep 0.3
}
report_number() {
  (cd "$work/reports" && { "$report" --wait "$1" --code 8 "rapport-$2" 2>"$2.err" && s=0 || s=$?; echo "$s" >"$2.status"; })
}
count_in() { # text file: how often the record is in the log
  [ -f "$2" ] || { echo 0; return; }
  { grep -a -o "$1"'\b' "$2" || true; } | wc -l
}
# Every report so far: exit 0, its record once in one of the logs, where it says.
check_reports() {
  local serverlog=$1 i
  for i in $(seq "$n"); do
    local line; line=$(cat "$work/reports/$i.err")
    [ "$(cat "$work/reports/$i.status")" = 0 ] || fail "rapport-$i: status $(cat "$work/reports/$i.status"): $line"
    local s o; s=$(count_in "rapport-$i" "$serverlog"); o=$(count_in "rapport-$i" "$work/reports/convtaux-report.LOG")
    [ $((s + o)) = 1 ] || fail "rapport-$i: $s in the server's log, $o in its own ($line)"
    case $line in
      "convtaux-report: record sent to the message server") [ "$s" = 1 ] || fail "rapport-$i said sent";;
      "convtaux-report: record written to the log file convtaux-report.LOG: "*) [ "$o" = 1 ] || fail "rapport-$i said own";;
      *) fail "rapport-$i: $line";;
    esac
  done
}

# 1. A log that cannot be opened at start-up: status 1, nothing announced.
#    Nor a symbolic link, even one planted in the server's folder, nor a FIFO.
mkdir "$work/plain"
status=0; (cd "$work/plain" && timeout 20 "$server" --log "$work/missing/x.LOG" >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "missing folder: status $status"
grep -q "cannot open its log" "$work/err" || fail "no reason: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "announced: $(cat "$work/out")"
echo victim >"$work/victim"
ln -s "$work/victim" "$work/plain/MSG_SERV.LOG"
status=0; (cd "$work/plain" && timeout 20 "$server" >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 1 ] && [ ! -s "$work/out" ] || fail "link: status $status $(cat "$work/out")"
[ "$(cat "$work/victim")" = victim ] || fail "the link's target was written"
rm "$work/plain/MSG_SERV.LOG"
# Nor a second name of a file (a hard link to the victim), nor, as root, a
# file another user put there open to all: refused like the link.
ln "$work/victim" "$work/plain/MSG_SERV.LOG"
status=0; (cd "$work/plain" && timeout 20 "$server" >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 1 ] && [ ! -s "$work/out" ] || fail "hard link: status $status $(cat "$work/out")"
grep -q "Too many levels of symbolic links" "$work/err" || fail "hard link: $(cat "$work/err")"
rm "$work/plain/MSG_SERV.LOG"
if [ "$(id -u)" = 0 ]; then
  : >"$work/plain/MSG_SERV.LOG"; chmod 666 "$work/plain/MSG_SERV.LOG"; chown 65534:65534 "$work/plain/MSG_SERV.LOG"
  status=0; (cd "$work/plain" && timeout 20 "$server" >"$work/out" 2>"$work/err") || status=$?
  [ "$status" = 1 ] && [ ! -s "$work/out" ] || fail "another user's log: status $status $(cat "$work/out")"
  [ ! -s "$work/plain/MSG_SERV.LOG" ] || fail "another user's log was written"
  rm "$work/plain/MSG_SERV.LOG"
fi
[ "$(cat "$work/victim")" = victim ] || fail "the link's target was written"
mkfifo "$work/plain/MSG_SERV.LOG"
status=0; (cd "$work/plain" && timeout 20 "$server" >"$work/out" 2>"$work/err") || status=$?
[ "$status" = 1 ] || fail "FIFO: status $status"
rm "$work/plain/MSG_SERV.LOG"
echo "ok: an unusable log stops the server before it announces"

# 2. --state-log (the service file's): the log in $XDG_STATE_HOME/convtaux,
#    made 0700, whatever the current folder.
grep -q '^Exec=.*MSG_SERV.EXE --state-log$' "$service" || fail "service file: $(cat "$service")"
export XDG_STATE_HOME=$work/state
start_server / --state-log
run_report 5000
stop_server
[ "$(stat -c %a "$XDG_STATE_HOME/convtaux")" = 700 ] || fail "state folder mode"
check_reports "$XDG_STATE_HOME/convtaux/MSG_SERV.LOG"
echo "ok: --state-log"
reset_reports

# 3. Standard output: a reader that goes away, and one that stops reading.
(cd "$work/plain"; "$server" 2>"$work/server.err" & echo $! >"$work/head.pid"; wait) | head -1 >"$work/head.out" &
for _ in $(seq 200); do [ -s "$work/head.out" ] && break; sleep 0.05; done
grep -q '^ready handle' "$work/head.out" || fail "no ready line"
for _ in 1 2 3; do run_report 5000; done
check_reports "$work/plain/MSG_SERV.LOG"
headed=$(cat "$work/head.pid"); rm "$work/head.pid"
kill "$headed" || fail "the server died with its reader"
for _ in $(seq 200); do kill -0 "$headed" 2>/dev/null || break; sleep 0.05; done
mv "$work/plain/MSG_SERV.LOG" "$work/plain/first.LOG"
reset_reports
# A pipe that nobody reads, full before the server writes a line.
mkfifo "$work/stalled.fifo"
exec 3<>"$work/stalled.fifo"
timeout 5 head -c 1048576 /dev/zero >&3 || true
(cd "$work/plain" && exec "$server" >&3 2>/dev/null) &
echo $! >"$work/stalled.pid"
sleep 2
first=$((n + 1))
for _ in $(seq 5); do run_report 5000; done
stalled=$(cat "$work/stalled.pid"); rm "$work/stalled.pid"
kill "$stalled" || fail "the stalled server died"
wait "$stalled" || true
exec 3>&-
for i in $(seq "$first" "$n"); do
  grep -qx "convtaux-report: record sent to the message server" "$work/reports/$i.err" || fail "stalled: rapport-$i: $(cat "$work/reports/$i.err")"
done
[ "$(count_in 'rapport-[0-9]*' "$work/plain/MSG_SERV.LOG")" = 5 ] || fail "stalled: $(count_in 'rapport-[0-9]*' "$work/plain/MSG_SERV.LOG") of 5 in the log"
echo "ok: standard output never holds the server up"
reset_reports

[ "$(id -u)" = 0 ] || { echo "skipped: full and read-only disks need root"; exit 0; }

# 4. A full disk: the reports that wait less than the disk stays full write
#    to their own log; the server says so once, and takes the backlog in the
#    order sent once there is room.
mkdir "$work/disk"
mount -t tmpfs -o size=64k tmpfs "$work/disk"
start_server "$work/disk"
dd if=/dev/zero of="$work/disk/fill" bs=4k 2>/dev/null || true
for _ in 1 2 3; do run_report 1000; done
for i in 1 2 3; do grep -q "did not collect it within 1000 ms" "$work/reports/$i.err" || fail "full: $(cat "$work/reports/$i.err")"; done
for _ in 1 2 3; do start_report 20000; done
sleep 1; rm "$work/disk/fill"
wait_reports() { for _ in $(seq 600); do [ "$(ls "$work/reports/"*.status | wc -l)" = "$n" ] && return; sleep 0.05; done; }
wait_reports
check_reports "$work/disk/MSG_SERV.LOG"
[ "$(grep -c 'cannot write the log' "$work/server.err")" = 1 ] || fail "full: $(cat "$work/server.err")"
[ "$(grep -a -o 'rapport-[0-9]*' "$work/disk/MSG_SERV.LOG" | tr '\n' ' ')" = "rapport-4 rapport-5 rapport-6 " ] || fail "order"
echo "ok: a full disk loses nothing"

# 5. Read-only, and the server stopped with records waiting: they stay in
#    the block for the next server.
mount -o remount,ro "$work/disk"
for _ in 1 2; do start_report 20000; done
sleep 1
stop_server
grep -q "2 records wait in the block" "$work/server.err" || fail "stop: $(cat "$work/server.err")"
mount -o remount,rw "$work/disk"
start_server "$work/disk"
wait_reports
grep -c "left by a dead receiver" "$work/server.out" | grep -qx 2 || fail "not taken over: $(cat "$work/server.out")"
stop_server
check_reports "$work/disk/MSG_SERV.LOG"
echo "ok: a read-only disk and a stop lose nothing"
reset_reports
rm "$work/disk/MSG_SERV.LOG"

# 6. Two servers in a row die on a full disk: the records stay in the block
#    they were sent into until a server can log them, whatever the servers
#    in between asked for (--items 3), and however they ended.
# Items of the server's block that hold a record no server has logged.
records_in_block() {
  od -An -v -tu1 -j16 -N$((78 * 8)) "$XDG_RUNTIME_DIR/convtaux-blocks/MSG_SERV.EXE" |
    tr -s ' ' '\n' | grep -v '^$' | awk 'NR % 8 == 5 { u = $1 } NR % 8 == 6 { if (u == 1 && ($1 == 1 || $1 == 2)) c++ } END { print c + 0 }'
}
start_server "$work/disk"
dd if=/dev/zero of="$work/disk/fill" bs=4k 2>/dev/null || true
for _ in $(seq 10); do start_report 60000; done
for _ in $(seq 600); do [ "$(records_in_block)" = 10 ] && break; sleep 0.05; done
[ "$(records_in_block)" = 10 ] || fail "two crashes: $(records_in_block) of 10 records sent"
kill -9 "$server_pid"; wait "$server_pid" || true
# Killed as soon as it has taken the block over.
start_server "$work/disk" --items 3
kill -9 "$server_pid"; wait "$server_pid" || true
[ "$(records_in_block)" = 10 ] || fail "two crashes: $(records_in_block) records left after the second"
# Stopped, with everything it holds still in its block.
start_server "$work/disk" --items 3
stop_server
grep -q "10 records wait in the block" "$work/server.err" || fail "stop: $(cat "$work/server.err")"
rm "$work/disk/fill"
start_server "$work/disk"
wait_reports
stop_server
check_reports "$work/disk/MSG_SERV.LOG"
[ "$(count_in 'rapport-[0-9]*' "$work/disk/MSG_SERV.LOG")" = 10 ] || fail "two crashes: not every record logged"
echo "ok: two crashed servers and a stopped one lose nothing"
