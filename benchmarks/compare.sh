#!/usr/bin/env bash
# compare.sh [BUILD_DIR] [extra benchmark options...]
# Runs the number text benchmark with repetitions and random interleaving, then
# prints, for each value, the median CPU and wall times (ns) of ours and of
# the C library counterpart, and their ratios (goal: 0.50 or less).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
program=$build/bin/number_text_benchmark
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT

"$program" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=csv "$@" >"$csv" 2>/dev/null

awk -F, '
  $1 ~ /_median"?$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    split(name, part, "/")
    real[part[1], part[2]] = $3; cpu[part[1], part[2]] = $4; label[part[2]] = $8
  }
  END {
    n = split("FormatFixed_P6_D2:snprintf_Lf_2 FormatFixed_P16_D12:snprintf_Lf_12 " \
              "FormatGeneral:snprintf_Lg_15 ParseFloat:strtold", pairs, " ")
    printf "%-20s %-15s %-20s %9s %9s %6s %9s %9s %6s\n", "ours", "C library", "value", \
           "ours cpu", "C cpu", "ratio", "ours wall", "C wall", "ratio"
    for (i = 1; i <= n; ++i) {
      split(pairs[i], p, ":")
      for (v = 0; v < 5; ++v) {
        if (!((p[1], v) in cpu) || !((p[2], v) in cpu)) continue
        a = cpu[p[1], v]; b = cpu[p[2], v]; c = real[p[1], v]; d = real[p[2], v]
        text = label[v]; gsub(/"/, "", text)
        printf "%-20s %-15s %-20s %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f\n", p[1], p[2], text, \
               a, b, a / b, c, d, c / d
      }
    }
  }' "$csv"
