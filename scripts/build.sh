#!/usr/bin/env bash
# build.sh PRESET [cmake options...]: configures and builds the project with
# one of the presets of CMakePresets.json (default, release, asan, clang, fuzz).
# Warnings stay warnings unless the options say -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
# (scripts/test.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1; shift
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
