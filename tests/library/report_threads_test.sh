#!/usr/bin/env bash
# Eight threads of a program without a Qt application object report at the
# same moment, many times over (a fresh process each time): every run ends
# normally, exactly one thread (the one whose call came first) records both
# of its records, the seven others get -EPERM (-1) for both and record
# nothing, and nothing but the two records is written.
#   report_threads_test.sh REPORT_THREADS [RUNS]
set -euo pipefail
program=$1
runs=${2:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
eperm=-1

for run in $(seq "$runs"); do
  rm -rf "$work/run"; mkdir "$work/run"
  status=0
  (cd "$work/run" && DBUS_SESSION_BUS_ADDRESS= timeout 120 "$program" 20) >"$work/out" 2>"$work/err" || status=$?
  fail() { echo "run $run: $*"; cat "$work/out"; head -c 2000 "$work/err"; exit 1; }
  [[ $status == 0 ]] || fail "status $status"
  [[ $(grep -c '^thread [0-7]: ' "$work/out") == 8 ]] || fail "not every thread reported back"
  owners=$(grep -c '^thread [0-7]: 0 0$' "$work/out" || true)
  refused=$(grep -c "^thread [0-7]: $eperm $eperm\$" "$work/out" || true)
  [[ $owners == 1 && $refused == 7 ]] || fail "$owners owner(s), $refused refused"
  [[ ! -s $work/err ]] || fail "wrote to standard error"
  owner=$(sed -n 's/^thread \([0-7]\): 0 0$/\1/p' "$work/out")
  log=$work/run/report_threads.LOG
  [[ $(ls "$work/run") == report_threads.LOG && $(stat -c %s "$log") == 1440 ]] || fail "log: $(ls -l "$work/run")"
  # Both records are the owner's: its sub-codes, at bytes 4-5 (little-endian).
  subs=$(od -An -tu2 -j4 -N2 "$log"; od -An -tu2 -j724 -N2 "$log")
  [[ $(echo $subs) == "$owner $((100 + owner))" ]] || fail "sub-codes $subs, owner $owner"
done
echo "$runs runs: one owner each, seven threads refused"
