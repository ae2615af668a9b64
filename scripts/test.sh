#!/usr/bin/env bash
# test.sh [--all]: installs what is missing, then builds and checks the
# project, warnings as errors.
#
# Without options: one build, the default preset (RelWithDebInfo with GCC),
# the whole test suite on it, a build without Qt, and the library as another
# program uses it (installed into a temporary prefix, the examples built
# against it, its ABI compared with the committed baseline).
#
# With --all, every configuration the presets describe, one after the other:
#   default   RelWithDebInfo with GCC: build, whole test suite
#   no-qt     CONVTAUX_WITH_GUI=OFF with Qt hidden: the Qt-free parts build
#   library   the installed library: examples and ABI
#   release   -O3 with Debian's hardening flags: the programs only
#   library-release  the installed library of the release build (the one
#             the package is made from): exports, examples and ABI
#   asan      AddressSanitizer and UndefinedBehaviorSanitizer: build, test suite
#   clang     Clang: build, test suite
#   fuzz      libFuzzer targets (clang): each over its corpus plus 30 s of new inputs
#   package   the Debian package of the release build, installed files checked,
#             left in build-release/package/
# Each stage's time is printed as it ends, and all of them at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

case ${1-} in
  "") all=false ;;
  --all) all=true ;;
  *) echo "usage: $0 [--all]" >&2; exit 2 ;;
esac

stage_times=()
report_times() {
  ((${#stage_times[@]})) || return 0
  echo "=== Stage times"
  printf '%s\n' "${stage_times[@]}"
  echo "total: $((SECONDS / 60)) min $((SECONDS % 60)) s"
}
# stage NAME COMMAND...: runs one stage and keeps its time.
stage() {
  local name=$1; shift
  echo "=== $name"
  local start=$SECONDS
  "$@"
  local took=$((SECONDS - start))
  stage_times+=("$(printf '%-10s %3d min %2d s' "$name" $((took / 60)) $((took % 60)))")
  echo "=== $name: done in ${took} s"
}

build() { bash scripts/build.sh "$1" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON; }
build_and_test() {
  build "$1"
  ctest --preset "$1" -j"$(nproc)"
}
fuzz() {
  build fuzz
  bash scripts/fuzz.sh build-fuzz 30
}

stage deps bash scripts/install-deps.sh

# Qt wants a private runtime folder; widget tests draw offscreen.
XDG_RUNTIME_DIR=$(mktemp -d /tmp/convtaux-runtime.XXXXXX)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"; report_times' EXIT
export QT_QPA_PLATFORM=offscreen

stage default build_and_test default
stage no-qt bash tests/cmake/without_qt_test.sh "$PWD" "$PWD/build-no-qt" "${CMAKE_CXX_COMPILER_LAUNCHER-}"
stage library bash scripts/check-library.sh build
$all || exit 0
stage release build release
stage library-release bash scripts/check-library.sh build-release
stage asan build_and_test asan
stage clang build_and_test clang
stage fuzz fuzz
stage package bash scripts/check-package.sh build-release
