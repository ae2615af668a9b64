#!/usr/bin/env bash
# fuzz.sh BUILD_DIR SECONDS [OUTPUT_DIR]
# Runs every fuzz target built in BUILD_DIR (a build with
# -DCONVTAUX_BUILD_FUZZERS=ON), as many at once as there are cores: each
# first over a copy of its seeds in tests/fuzz/corpus/<target>/, then SECONDS
# more seconds of new inputs.  The seed folders are never written; new inputs go to a temporary
# working corpus.  A target that crashes (or breaks a property, runs out of
# time or memory) leaves the input in OUTPUT_DIR/<target>/ (default
# BUILD_DIR/fuzz-output); its hex dump, base64 and the command that replays it
# are printed, and the script ends with a non-zero status once all have run.
set -uo pipefail

if (($# < 2)); then
  echo "usage: $0 BUILD_DIR SECONDS [OUTPUT_DIR]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd) || exit 2
seconds=$2
output=${3:-$build/fuzz-output}
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "SECONDS must be a whole number: $seconds" >&2
  exit 2
fi
mkdir -p "$output"
output=$(cd "$output" && pwd)

mapfile -t targets < <(find "$build" -type f -perm -u+x -name 'fuzz_*' | sort)
if ((${#targets[@]} == 0)); then
  echo "no fuzz targets in $build (configure with -DCONVTAUX_BUILD_FUZZERS=ON and build)" >&2
  exit 1
fi

# Every sanitizer report stops the input; leaks count as faults.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d /tmp/convtaux-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

# run_target BINARY: fuzzes one target; its summary line, and on a fault the
# end of its log and the inputs, go to $work/<target>.report, its status to
# $work/<target>.status.
run_target() {
  local binary=$1 name seeds corpus log start status elapsed runs speed cov result limit
  name=$(basename "$binary")
  seeds=$root/tests/fuzz/corpus/$name
  corpus=$work/$name
  rm -rf "${output:?}/$name"
  mkdir -p "$corpus" "$output/$name"
  [[ -d $seeds ]] && cp -R "$seeds/." "$corpus/"
  log=$output/$name.log
  start=$(date +%s)
  # -max_total_time=0 would mean no limit: 0 seconds runs the seeds only.
  if ((seconds > 0)); then limit=(-max_total_time="$seconds"); else limit=(-runs=0); fi
  "$binary" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$output/$name/" "$corpus" >"$log" 2>&1
  status=$?
  elapsed=$(($(date +%s) - start))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  if ((status == 0)); then result=ok; else result="FAILED (status $status)"; fi
  {
    printf '%-30s %8s %10s %8s %8s  %s\n' "$name" "$elapsed" "${runs:--}" "${speed:--}" "${cov:--}" "$result"
    if ((status != 0)); then
      echo "---- $name: end of its log ($log)"
      grep -v '^#[0-9]' "$log" | tail -40
      for input in "$output/$name"/*; do
        [[ -f $input ]] || continue
        echo "---- input $input ($(stat -c %s "$input") bytes), hex:"
        od -A x -t x1z -v "$input" | head -64
        echo "---- base64:"
        base64 -w 76 "$input" | head -40
        echo "---- replay: $binary $input"
      done
    fi
  } >"$work/$name.report"
  echo "$status" >"$work/$name.status"
}

# Each target is one process on one core: as many run at once as there are
# cores; the reports are printed in the targets' order.
jobs_at_once=$(nproc)
for binary in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs_at_once)); do wait -n; done
  run_target "$binary" &
done
wait

failed=()
printf '%-30s %8s %10s %8s %8s  %s\n' target seconds runs exec/s cov result
for binary in "${targets[@]}"; do
  name=$(basename "$binary")
  cat "$work/$name.report"
  [[ $(cat "$work/$name.status" 2>/dev/null) == 0 ]] || failed+=("$name")
done

if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (inputs under $output)" >&2
  exit 1
fi
