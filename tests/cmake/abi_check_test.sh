#!/bin/bash
# scripts/check-abi.sh on a small library of its own: a baseline is written
# from a first build, then builds that change it are compared with it.  A
# compatible change passes; what a program built against the baseline would
# see as a break fails, and so does a library whose types cannot be seen.
#   abi_check_test.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
library=libconvtaux-diagnostics.so.2

# build NAME HEADER SOURCE [COMPILER OPTIONS...]: an installed prefix
# $work/NAME with include/convtaux/sample.h and lib/$library.
build() {
  local name=$1 header=$2 source=$3; shift 3
  mkdir -p "$work/$name/include/convtaux" "$work/$name/lib"
  printf '%s\n' "$header" >"$work/$name/include/convtaux/sample.h"
  printf '#include <convtaux/sample.h>\n%s\n' "$source" >"$work/$name/sample.cpp"
  c++ -std=c++20 -shared -fPIC -fvisibility=hidden "$@" -I"$work/$name/include" \
      -Wl,-soname,"${soname:-$library}" -o "$work/$name/lib/$library" "$work/$name/sample.cpp"
}

# sample DECLARATIONS DEFINITIONS: the header and the source of a build.
sample() {
  header="#define API __attribute__((visibility(\"default\")))
namespace convtaux {
$1
}"
  source="namespace convtaux {
$2
}"
}
sum='API int Sum(const Sample &s);'
sum_body='int Sum(const Sample &s) { return s.a + s.b; }'
sample "struct Sample { int a; int b; }; $sum API int Twice(int x);" "$sum_body int Twice(int x) { return 2 * x; }"

build baseline "$header" "$source" -g
bash "$source_dir/scripts/check-abi.sh" --write "$work/baseline" "$work/baseline/lib" "$work/abi" "$library" >/dev/null \
  || { echo "FAIL: the baseline was not written"; exit 1; }

# expect NAME STATUS: check-abi.sh on the build NAME ends with STATUS.
expect() {
  local name=$1 expected=$2 status=0
  bash "$source_dir/scripts/check-abi.sh" "$work/$name" "$work/$name/lib" "$work/abi" >"$work/$name.log" 2>&1 \
    || status=$?
  if [[ $status != "$expected" ]]; then
    echo "FAIL: $name: status $status (expected $expected):"; cat "$work/$name.log"
    failures=$((failures + 1))
  else
    echo "ok: $name ($(tail -n 1 "$work/$name.log"))"
  fi
}

build same "$header" "$source" -g
expect same 0

sample "struct Sample { int a; int b; }; $sum API int Twice(int x); API int Thrice(int x);" \
       "$sum_body int Twice(int x) { return 2 * x; } int Thrice(int x) { return 3 * x; }"
build added "$header" "$source" -g
expect added 0

sample "struct Sample { int a; int b; int c; }; $sum API int Twice(int x);" "$sum_body int Twice(int x) { return 2 * x; }"
build field-added "$header" "$source" -g
expect field-added 1
soname=libconvtaux-diagnostics.so.3 build new-soname "$header" "$source" -g
expect new-soname 0

sample "struct Sample { int a; int b; }; $sum" "$sum_body"
build removed "$header" "$source" -g
expect removed 1

sample "struct Sample { int a; int b; }; $sum API int Twice(long x);" "$sum_body int Twice(long x) { return 2 * x; }"
build parameter-changed "$header" "$source" -g
expect parameter-changed 1

sample "struct Sample { int a; int b; }; $sum API int Twice(int x);" "$sum_body int Twice(int x) { return 2 * x; }"
build no-debug-information "$header" "$source"
expect no-debug-information 1

exit $((failures > 0))
