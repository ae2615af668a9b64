#!/usr/bin/env bash
# The message server's records in the system journal, with the real
# components: a systemd-journald of the test's own (a mount namespace with
# tmpfs over /run/systemd and /run/log, so that the journal's socket path is
# private), the server, link_peer reporters, journalctl, convtaux-log, and
# systemd-journal-upload sending to systemd-journal-remote on the loopback
# of a network namespace of its own.
#   msg_serv_journal_test.sh MSG_SERV LINK_PEER CONVTAUX_LOG SESSION_BUS_CONF CHECK_PY
# Needs root (namespaces, mounts); skipped (77) otherwise or when the
# journal's programs are missing.
set -euo pipefail
[ -n "${CONVTAUX_TRACE:-}" ] && set -x
server=$(realpath "$1") peer=$(realpath "$2") logtool=$(realpath "$3") busconf=$(realpath "$4") check=$(realpath "$5")
journald=/lib/systemd/systemd-journald
remote=/lib/systemd/systemd-journal-remote
upload=/lib/systemd/systemd-journal-upload

if [ -z "${CONVTAUX_IN_JOURNAL_NS:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "SKIPPED: needs root for its namespaces"; exit 77; }
  for program in "$journald" "$remote" "$upload"; do
    [ -x "$program" ] || { echo "SKIPPED: $program is missing (systemd, systemd-journal-remote)"; exit 77; }
  done
  if ! refusal=$(unshare --mount --net --pid --fork --mount-proc true 2>&1); then
    echo "SKIPPED: no namespaces can be made here: $refusal"; exit 77
  fi
  exec env CONVTAUX_IN_JOURNAL_NS=1 unshare --mount --propagation private --net --pid --fork --mount-proc \
    dbus-run-session --config-file="$busconf" -- bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -CONT "$p" 2>/dev/null || true; kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# --- The private journal ------------------------------------------------------
mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/journal /run/systemd/journald.conf.d
mount -t tmpfs tmpfs /run/log && mkdir /run/log/journal
ip link set lo up
# Only what the test sends, kept in /run/log/journal whatever the machine's
# own journal does.
printf '[Journal]\nStorage=volatile\nReadKMsg=no\nForwardToSyslog=no\nForwardToWall=no\nForwardToConsole=no\n' \
  >/run/systemd/journald.conf.d/private.conf
journal_pid=
start_journald() {
  rm -f /run/systemd/journal/socket
  "$journald" >"$work/journald.out" 2>&1 &
  journal_pid=$!; pids+=("$journal_pid")
  for _ in $(seq 400); do [ -S /run/systemd/journal/socket ] && return 0; sleep 0.05; done
  fail "journald did not start: $(cat "$work/journald.out")"
}
stop_journald() { kill "$journal_pid"; wait "$journal_pid" 2>/dev/null || true; }
# The entries of the records of log $1, as journalctl gives them ($2: export or json).
journal_of() { journalctl -D /run/log/journal SYSLOG_IDENTIFIER=convtaux "CONVTAUX_LOG=$1" -o "$2"; }
journal_count() { journal_of "$1" json | wc -l; }

# --- The server and its reporters ---------------------------------------------
server_pid=
# start_server FOLDER OPTIONS...: the server with its log FOLDER/MSG_SERV.LOG.
start_server() {
  local folder=$1; shift
  mkdir -p "$folder"
  "$server" --log "$folder/MSG_SERV.LOG" "$@" >"$folder/server.out" 2>"$folder/server.err" &
  server_pid=$!; pids+=("$server_pid")
  for _ in $(seq 400); do grep -q '^ready handle' "$folder/server.out" 2>/dev/null && return 0; sleep 0.05; done
  fail "server did not start: $(cat "$folder/server.err")"
}
stop_server() { kill "$server_pid"; wait "$server_pid" || true; }

# start_reporters FOLDER N: N link_peer emitters in FOLDER (their own log is
# FOLDER/link_peer.LOG), each linked to the server.
start_reporters() {
  local folder=$1 count=$2 i
  mkdir -p "$folder"
  for i in $(seq "$count"); do
    mkfifo "$folder/in$i"
    (cd "$folder" && exec "$peer" emit --hook <"$folder/in$i" >"$folder/out$i" 2>&1) &
    pids+=("$!")
    eval "exec {fd_$i}>\"$folder/in$i\""
  done
  for i in $(seq "$count"); do
    local fd; eval "fd=\$fd_$i"
    for _ in $(seq 200); do
      echo status >&"$fd"
      sleep 0.1
      grep -q '^linked 1' "$folder/out$i" && continue 2
    done
    fail "reporter $i did not link: $(cat "$folder/out$i")"
  done
}
# send_all FOLDER N RECORDS: each reporter i sends RECORDS records "rI K" at once.
send_all() {
  local folder=$1 count=$2 records=$3 i fd
  for i in $(seq "$count"); do eval "fd=\$fd_$i"; echo "send $records r$i" >&"$fd"; done
  for i in $(seq "$count"); do
    for _ in $(seq 2400); do grep -q "^sent $records" "$folder/out$i" && continue 2; sleep 0.05; done
    fail "reporter $i did not send: $(tail -3 "$folder/out$i")"
  done
}
# send_rounds FOLDER N ROUNDS PER: ROUNDS times, each reporter i sends PER
# records "rI.ROUND K"; each round starts once the server has logged the
# last, so that the block (78 items) never runs out and every record goes
# through the server.
send_rounds() {
  local folder=$1 count=$2 rounds=$3 per=$4 round i fd want=0
  for round in $(seq "$rounds"); do
    for i in $(seq "$count"); do eval "fd=\$fd_$i"; echo "send $per r$i.$round" >&"$fd"; done
    want=$((want + count * per))
    # Two minutes at most: a loaded machine may hold the server up a while.
    local deadline=$((SECONDS + 120))
    while ((SECONDS < deadline)); do [ "$(records_in "$folder/../MSG_SERV.LOG")" -ge "$want" ] && continue 2; sleep 0.01; done
    fail "round $round: $(records_in "$folder/../MSG_SERV.LOG") of $want records in the server's log"
  done
}
quit_reporters() {
  local count=$1 i fd
  for i in $(seq "$count"); do eval "fd=\$fd_$i"; echo quit >&"$fd"; eval "exec $fd>&-"; done
}
records_in() { [ -f "$1" ] && echo $(($(stat -c %s "$1") / 720)) || echo 0; }
# Waits until the server's log and the reporters' own log hold $3 records.
wait_collected() {
  for _ in $(seq 1200); do
    [ $(($(records_in "$1") + $(records_in "$2"))) -ge "$3" ] && return 0; sleep 0.05
  done
  fail "collected $(records_in "$1") + $(records_in "$2") of $3"
}
# Every record "rI K" (I 1..$3, K 0..$4-1) exactly once in the logs $1 and
# $2; with $5, "rI.J K" for rounds J 1..$5.
check_every_record_once() {
  local texts; texts=$({ [ ! -f "$1" ] || cat "$1"; [ ! -f "$2" ] || cat "$2"; } | "$logtool" --json - | python3 -c '
import json, sys
for line in sys.stdin: print(json.loads(line)["ErrText"])')
  local expected; expected=$(for i in $(seq "$3"); do for j in $(seq "${5:-1}"); do for k in $(seq 0 $(($4 - 1))); do
                               echo "r$i${5:+.$j} $k"; done; done; done | sort)
  [ "$(sort <<<"$texts")" = "$expected" ] || fail "records missing or twice: $(sort <<<"$texts" | uniq -c | awk '$1 != 1' | head -3)"
}
# The journal's records of log $1 listed exactly as the log itself.
check_journal_equals_log() {
  "$logtool" "$1" >"$work/from-log.txt"
  journal_of "$1" export | "$logtool" --from-journal >"$work/from-export.txt"
  journal_of "$1" json | "$logtool" --from-journal >"$work/from-json.txt"
  cmp "$work/from-log.txt" "$work/from-export.txt" || fail "journal (export) and $1 differ: $(diff "$work/from-log.txt" "$work/from-export.txt" | head -5)"
  cmp "$work/from-log.txt" "$work/from-json.txt" || fail "journal (json) and $1 differ"
}

# 1. Ten reporters of 1,000 records each, in rounds the block can hold: all
#    10,000 in MSG_SERV.LOG, once each, and every one of them in the journal,
#    once, in the log's order, each field as its bytes say.
start_journald
start_server "$work/one" --journal=auto
start_reporters "$work/one/peers" 10
send_rounds "$work/one/peers" 10 200 5
quit_reporters 10
stop_server
[ ! -e "$work/one/peers/link_peer.LOG" ] || fail "$(records_in "$work/one/peers/link_peer.LOG") records not sent to the server"
check_every_record_once "$work/one/MSG_SERV.LOG" /dev/null 10 5 200
collected=$(records_in "$work/one/MSG_SERV.LOG")
[ "$collected" = 10000 ] || fail "$collected records in MSG_SERV.LOG"
for _ in $(seq 200); do [ "$(journal_count "$work/one/MSG_SERV.LOG")" -ge "$collected" ] && break; sleep 0.05; done
check_journal_equals_log "$work/one/MSG_SERV.LOG"
journal_of "$work/one/MSG_SERV.LOG" json | python3 "$check" "$work/one/MSG_SERV.LOG" "$collected"
[ ! -s "$work/one/server.err" ] || fail "server said: $(cat "$work/one/server.err")"
echo "ok: 10 x 1000 records: all $collected in MSG_SERV.LOG and in the journal"

# 2. A journal that stops reading never holds up collection: while it is
#    stopped the server logs 1,000 records (far more than its socket queues);
#    once it reads again it gets every one of them.
start_server "$work/two" --journal=on
start_reporters "$work/two/peers" 10
kill -STOP "$journal_pid"
send_rounds "$work/two/peers" 10 20 5
stalled=$(journal_count "$work/two/MSG_SERV.LOG")
kill -CONT "$journal_pid"
quit_reporters 10
for _ in $(seq 400); do [ "$(journal_count "$work/two/MSG_SERV.LOG")" -ge 1000 ] && break; sleep 0.05; done
stop_server
check_every_record_once "$work/two/MSG_SERV.LOG" "$work/two/peers/link_peer.LOG" 10 5 20
check_journal_equals_log "$work/two/MSG_SERV.LOG"
[ ! -s "$work/two/server.err" ] || fail "stalled journal: $(cat "$work/two/server.err")"
echo "ok: a stalled journal: 1000 records logged while it slept ($stalled in it then), all in it afterwards"

# 3. A journal whose socket refuses (journald gone) and one that is missing:
#    MSG_SERV.LOG still gets every record, the failure is told once; with
#    --journal=on the server says so at start.
stop_journald
start_server "$work/three" --journal=auto
start_reporters "$work/three/peers" 2
send_all "$work/three/peers" 2 200
wait_collected "$work/three/MSG_SERV.LOG" "$work/three/peers/link_peer.LOG" 400
quit_reporters 2
stop_server
check_every_record_once "$work/three/MSG_SERV.LOG" "$work/three/peers/link_peer.LOG" 2 200
[ "$(grep -c 'the journal does not take records' "$work/three/server.err")" = 1 ] \
  || fail "refusing journal: $(cat "$work/three/server.err")"
[ "$(wc -l <"$work/three/server.err")" = 1 ] || fail "refusing journal: $(cat "$work/three/server.err")"
start_server "$work/four" --journal=on
stop_server
grep -q '^MSG_SERV.EXE: cannot reach the journal (connect /run/systemd/journal/socket: Connection refused)' \
  "$work/four/server.err" || fail "on, refusing: $(cat "$work/four/server.err")"
rm /run/systemd/journal/socket
start_server "$work/five" --journal=auto
start_reporters "$work/five/peers" 1
send_all "$work/five/peers" 1 50
wait_collected "$work/five/MSG_SERV.LOG" "$work/five/peers/link_peer.LOG" 50
quit_reporters 1
stop_server
check_every_record_once "$work/five/MSG_SERV.LOG" "$work/five/peers/link_peer.LOG" 1 50
[ ! -s "$work/five/server.err" ] || fail "auto, no journal: $(cat "$work/five/server.err")"
# With on, a journal that comes after the server: told at start, then used.
start_server "$work/six" --journal=on
grep -q 'cannot reach the journal (connect /run/systemd/journal/socket: No such file or directory)' \
  "$work/six/server.err" || fail "on, missing: $(cat "$work/six/server.err")"
start_journald
start_reporters "$work/six/peers" 1
send_rounds "$work/six/peers" 1 1 50
quit_reporters 1
for _ in $(seq 400); do [ "$(journal_count "$work/six/MSG_SERV.LOG")" -ge 50 ] && break; sleep 0.05; done
stop_server
check_journal_equals_log "$work/six/MSG_SERV.LOG"
[ "$(tail -n +2 "$work/six/server.err")" = "MSG_SERV.EXE: the journal takes records again" ] \
  || fail "on, journal come later: $(cat "$work/six/server.err")"
echo "ok: a refusing or missing journal loses nothing from MSG_SERV.LOG and is told once"

# 4. The records the journal missed, brought in with convtaux-log --to-journal,
#    and read back with --from-journal: the same bytes as the log's listing.
status=0; "$logtool" --to-journal "$work/three/MSG_SERV.LOG" >"$work/to.out" || status=$?
[ "$status" = 0 ] || fail "--to-journal: status $status"
[ "$(cat "$work/to.out")" = "$work/three/MSG_SERV.LOG: $(records_in "$work/three/MSG_SERV.LOG") records sent to the journal" ] \
  || fail "--to-journal said: $(cat "$work/to.out")"
for _ in $(seq 200); do [ "$(journal_count "$work/three/MSG_SERV.LOG")" -ge "$(records_in "$work/three/MSG_SERV.LOG")" ] && break; sleep 0.05; done
check_journal_equals_log "$work/three/MSG_SERV.LOG"
journal_of "$work/three/MSG_SERV.LOG" json | python3 "$check" "$work/three/MSG_SERV.LOG" "$(records_in "$work/three/MSG_SERV.LOG")"
echo "ok: --to-journal then --from-journal give the log's own listing"

# 5. Many desktops: this journal uploaded to a collecting host on loopback;
#    the remote journal file holds every record with its fields.
mkdir "$work/remote"
"$remote" --listen-http=127.0.0.1:19532 --output="$work/remote/all.journal" --split-mode=none \
  >"$work/remote.out" 2>&1 &
pids+=("$!")
for _ in $(seq 200); do ss -ltn | grep -q '127.0.0.1:19532' && break; sleep 0.05; done
"$upload" --url=http://127.0.0.1:19532 -D /run/log/journal --save-state="$work/upload.state" \
  >"$work/upload.out" 2>&1 &
upload_pid=$!; pids+=("$upload_pid")
remote_of() { journalctl --file="$work/remote/all.journal" SYSLOG_IDENTIFIER=convtaux "CONVTAUX_LOG=$1" -o "$2"; }
for log in one two three; do
  path=$work/$log/MSG_SERV.LOG
  for _ in $(seq 1200); do
    [ "$(remote_of "$path" json 2>/dev/null | wc -l)" -ge "$(records_in "$path")" ] && break; sleep 0.05
  done
  "$logtool" "$path" >"$work/from-log.txt"
  remote_of "$path" export | "$logtool" --from-journal >"$work/from-remote.txt"
  cmp "$work/from-log.txt" "$work/from-remote.txt" \
    || fail "remote journal and $path differ: $(wc -l <"$work/from-remote.txt") of $(wc -l <"$work/from-log.txt") lines; $(tail -3 "$work/upload.out")"
  remote_of "$path" json | python3 "$check" "$path" "$(records_in "$path")"
done
echo "ok: the records of every log reached the collecting host with their fields"
echo "One collected record as the collecting host shows it:"
journalctl --file="$work/remote/all.journal" SYSLOG_IDENTIFIER=convtaux "CONVTAUX_LOG=$work/one/MSG_SERV.LOG" \
  -o verbose -n 1 --no-pager
