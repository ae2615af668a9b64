#!/usr/bin/env bash
# cli_throughput.sh BUILD_DIR [RUNS] [LINES]: times the real convtaux-cli on a
# batch of LINES lines (10 million by default) in the default and the legal
# mode, RUNS times each (5 by default), and prints for each mode the median
# wall time, the median CPU time (user + system), the lines per second of
# each, and the largest peak RSS.  The input is written once, the same on
# every machine (a fixed pseudo-random series), to a private temporary folder.
set -euo pipefail
build=${1:?usage: cli_throughput.sh BUILD_DIR [RUNS] [LINES]}
runs=${2:-5}
lines=${3:-10000000}
cli="$build/bin/convtaux-cli"
[[ -x $cli ]] || { echo "no $cli: build first" >&2; exit 1; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
input="$folder/lines.txt"

# AMOUNT FROM TO with amounts of up to 7 integer digits and 2 decimals.
awk -v n="$lines" 'BEGIN {
  split("FRF BEF DEM ESP IEP ITL LUF NLG ATS PTE FIM GRD EUR", codes, " ");
  seed = 12345;
  for (i = 0; i < n; ++i) {
    seed = (seed * 1103515245 + 12345) % 2147483648; cents = seed % 1000000000;
    seed = (seed * 1103515245 + 12345) % 2147483648; from = codes[1 + seed % 13];
    seed = (seed * 1103515245 + 12345) % 2147483648; to = codes[1 + seed % 13];
    printf "%d.%02d %s %s\n", int(cents / 100), cents % 100, from, to;
  }
}' > "$input"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for mode in default legal; do
  option=()
  [[ $mode == legal ]] && option=(--legal)
  : > "$folder/times"
  for ((run = 0; run < runs; ++run)); do
    /usr/bin/time -f "%e %U %S %M" -a -o "$folder/times" "$cli" "${option[@]}" < "$input" > /dev/null
  done
  wall=$(awk '{ print $1 }' "$folder/times" | median)
  cpu=$(awk '{ print $2 + $3 }' "$folder/times" | median)
  rss=$(awk '{ if ($4 > m) m = $4 } END { print m }' "$folder/times")
  awk -v m="$mode" -v w="$wall" -v c="$cpu" -v r="$rss" -v n="$lines" -v k="$runs" 'BEGIN {
    printf "%-7s %d lines, median of %d runs: wall %.2f s (%.2f million lines/s), CPU %.2f s (%.2f million lines/s), peak RSS %d KiB\n",
           m, n, k, w, n / w / 1e6, c, n / c / 1e6, r }'
done
