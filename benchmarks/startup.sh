#!/usr/bin/env bash
# startup.sh [BUILD_DIR] [RUNS]: starts the real converter and two minimal Qt
# Widgets windows (benchmarks/minimal_window.cpp, same build: one line of
# text, and empty) RUNS times each, in turn, on a virtual X server, and reports
# for each the median time from process start to its window mapped and the
# median peak memory (RSS), with the converter's ratios to both.
# Goal: the converter within 1.2 times the minimal window.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-30}
timer=$build/bin/window_map_timer
for p in "$timer" "$build/bin/convtaux" "$build/bin/minimal_window"; do
  [ -x "$p" ] || { echo "missing $p: build first (bash scripts/build.sh default builds the build folder)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/convtaux-bench.XXXXXX)
chmod 700 "$work"
mkdir -p "$work/config"
source scripts/xvfb.sh
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb
export DISPLAY=:$display_number XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=xcb

# One untimed start of each fills the file caches.
"$timer" "$build/bin/convtaux" >/dev/null
"$timer" "$build/bin/minimal_window" >/dev/null
for i in $(seq "$runs"); do
  "$timer" "$build/bin/convtaux" >>"$work/convtaux.txt"
  "$timer" "$build/bin/minimal_window" >>"$work/minimal.txt"
  "$timer" "$build/bin/minimal_window" --empty >>"$work/empty.txt"
done

median() {  # median of field $2 (map_ms or maxrss_kb) of file $1
  sed -n "s/.*$2=\([0-9.]*\).*/\1/p" "$1" | sort -n |
    awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'
}
c_ms=$(median "$work/convtaux.txt" map_ms); c_kb=$(median "$work/convtaux.txt" maxrss_kb)
m_ms=$(median "$work/minimal.txt" map_ms);  m_kb=$(median "$work/minimal.txt" maxrss_kb)
e_ms=$(median "$work/empty.txt" map_ms);    e_kb=$(median "$work/empty.txt" maxrss_kb)
awk -v c="$c_ms" -v ck="$c_kb" -v m="$m_ms" -v mk="$m_kb" -v e="$e_ms" -v ek="$e_kb" -v n="$runs" 'BEGIN {
  printf "%-34s %12s %15s\n", "medians of " n " runs", "window (ms)", "peak RSS (MiB)"
  printf "%-34s %12.1f %15.1f\n", "convtaux", c, ck / 1024
  printf "%-34s %12.1f %15.1f\n", "minimal window, one line of text", m, mk / 1024
  printf "%-34s %12.1f %15.1f\n", "minimal window, empty", e, ek / 1024
  printf "%-34s %12.2f %15.2f   (goal <= 1.20)\n", "ratio to the minimal window", c / m, ck / mk
  printf "%-34s %12.2f %15.2f\n", "ratio to the empty window", c / e, ck / ek
}'
