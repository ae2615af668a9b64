#!/usr/bin/env bash
# What the journal costs the message server: messaging_benchmark's records
# through the link with the server's --journal=off and --journal=on, the
# same records until the journal holds them too, and sd_journal_sendv alone,
# against a systemd-journald of its own (a private mount namespace with tmpfs
# over /run/systemd and /run/log; its rate limit off, so that it measures
# speed, not the limit).  As root:
#   bash benchmarks/journal_cost.sh BUILD_DIR [REPETITIONS]
set -euo pipefail
build=$(cd "$1" && pwd) repetitions=${2:-5}
if [ -z "${CONVTAUX_IN_JOURNAL_NS:-}" ]; then
  [ "$(id -u)" = 0 ] || { echo "needs root (mount namespace)" >&2; exit 2; }
  exec env CONVTAUX_IN_JOURNAL_NS=1 unshare --mount --propagation private \
    dbus-run-session --config-file="$build/dbus/session-bus.conf" -- bash "$0" "$@"
fi
mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/journal /run/systemd/journald.conf.d
mount -t tmpfs tmpfs /run/log && mkdir /run/log/journal
printf '[Journal]\nStorage=volatile\nReadKMsg=no\nForwardToSyslog=no\nForwardToWall=no\nRateLimitBurst=0\n' \
  >/run/systemd/journald.conf.d/private.conf
/lib/systemd/systemd-journald >/dev/null 2>&1 &
journald=$!
trap 'kill $journald; wait $journald 2>/dev/null || true' EXIT
for _ in $(seq 200); do [ -S /run/systemd/journal/socket ] && break; sleep 0.05; done

export CONVTAUX_BENCH_ERR=${CONVTAUX_BENCH_ERR:-/dev/null}
run() {
  CONVTAUX_BENCH_JOURNAL=$1 "$build/bin/messaging_benchmark" --benchmark_filter="$2" \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true 2>"$CONVTAUX_BENCH_ERR" \
    | tee -a "${CONVTAUX_BENCH_OUT:-/dev/null}" | awk -v mode="--journal=$1" '/_median/ { printf "%-12s %-40s %s\n", mode, $1, $0 ~ /items_per_second/ ? $NF : "" }'
}
run off 'BM_RecordsThroughLink/'
run on 'BM_RecordsThroughLink/|BM_RecordsIntoLogAndJournal|BM_SdJournalSend'
