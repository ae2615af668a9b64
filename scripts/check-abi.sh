#!/usr/bin/env bash
# check-abi.sh PREFIX LIBDIR [BASELINE_DIR]: compares the ABI of the
# libraries installed under PREFIX (in LIBDIR) with the baseline (default:
# abi/ of the project), one LIBRARY.abi per library.  Fails on what a
# program built against the baseline would see as a break, unless the
# library's SONAME has moved:
#   - a function or variable removed;
#   - a function or variable changed (its parameters, or a type it uses:
#     a field added, removed or moved, a size changed);
#   - a library without debug information, whose types cannot be compared.
# Added functions and variables are reported and accepted.
#
# check-abi.sh --update [BUILD_DIR]: writes the baseline again from a build
# (default: build-release, the build the package is made from), after a
# release that changes the ABI on purpose.
#
# check-abi.sh --write PREFIX LIBDIR BASELINE_DIR LIBRARY...: writes the
# baseline of libraries installed under PREFIX (what --update does once it
# has installed the build).
set -euo pipefail
cd "$(dirname "$0")/.."
# Types keep the base name of the header that declares them: abidiff tells
# public types from private ones by it (a type without a location would be
# taken for private, and its changes not reported).
abidw_options=(--no-corpus-path --no-comp-dir-path --short-locs --drop-private-types)

install_prefix() {   # a temporary install of BUILD_DIR, with debug information
  local build_dir=$1 prefix=$2
  cmake --install "$build_dir" --prefix "$prefix" >/dev/null
  dirname "$(find "$prefix" -name 'libconvtaux-diagnostics.so.*.*' -print -quit)"
}

soname() { readelf -d "$1" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p'; }
has_debug_info() { readelf -S --wide "$1" | grep -q '\.debug_info'; }

# write_baseline PREFIX LIBDIR BASELINE_DIR LIBRARY...
write_baseline() {
  local prefix=$1 libdir=$2 baseline_dir=$3 library; shift 3
  mkdir -p "$baseline_dir"
  for library in "$@"; do
    has_debug_info "$libdir/$library" || { echo "check-abi: $library has no debug information" >&2; exit 1; }
    abidw "${abidw_options[@]}" --headers-dir "$prefix/include/convtaux" \
          --out-file "$baseline_dir/${library}.abi" "$libdir/$library"
    echo "check-abi: $baseline_dir/${library}.abi written"
  done
}

if [[ ${1:-} == --update ]]; then
  build_dir=$(realpath "${2:-build-release}")
  work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
  libdir=$(install_prefix "$build_dir" "$work/prefix")
  soversion=$(sed -n 's/^set(CONVTAUX_SOVERSION \([0-9]*\))$/\1/p' cmake/ConvtauxLibraries.cmake)
  rm -f abi/*.abi   # the baseline of the libraries as they are now, and no other
  write_baseline "$work/prefix" "$libdir" abi libconvtaux-diagnostics.so."$soversion" libconvtaux-messaging.so."$soversion"
  exit 0
fi
if [[ ${1:-} == --write ]]; then
  shift
  write_baseline "$@"
  exit 0
fi

prefix=$1 libdir=$2 baseline_dir=${3:-abi}
shopt -s nullglob
baselines=("$baseline_dir"/*.abi)
((${#baselines[@]})) || { echo "check-abi: no baseline in $baseline_dir" >&2; exit 1; }
status=0
for baseline in "${baselines[@]}"; do
  library=$(basename "$baseline" .abi)
  if [[ ! -f $libdir/$library ]]; then
    echo "check-abi: $library: not installed (the baseline has it)" >&2; status=1; continue
  fi
  current=$(soname "$libdir/$library")
  if ! grep -q "soname='$current'" "$baseline"; then
    echo "check-abi: $library: SONAME is now $current, the baseline is of another: not compared"
    continue
  fi
  if ! has_debug_info "$libdir/$library"; then
    echo "check-abi: $library: no debug information, its types cannot be compared" >&2; status=1; continue
  fi
  set +e
  abidiff --headers-dir2 "$prefix/include/convtaux" --drop-private-types --no-added-syms \
          "$baseline" "$libdir/$library" >"$prefix/abidiff.txt" 2>&1
  result=$?
  set -e
  # abidiff's exit status: bit 1 error, bit 4 change, bit 8 incompatible change.
  if (( result & 1 )); then
    cat "$prefix/abidiff.txt" >&2; echo "check-abi: $library: abidiff failed" >&2; status=1
  elif (( result & 8 )); then
    cat "$prefix/abidiff.txt" >&2
    echo "check-abi: $library: incompatible ABI change; move the SONAME or keep the old ABI" >&2
    status=1
  elif (( result & 4 )) && grep -qE '[1-9][0-9]* (Removed|Changed)' "$prefix/abidiff.txt"; then
    # A changed function or variable (its parameters, a type it uses): old
    # programs would call it the old way.
    cat "$prefix/abidiff.txt" >&2
    echo "check-abi: $library: changed ABI; move the SONAME or keep the old ABI" >&2
    status=1
  elif (( result & 4 )); then
    echo "check-abi: $library: symbols added (compatible)"; cat "$prefix/abidiff.txt"
  else
    echo "check-abi: $library: ABI unchanged"
  fi
done
exit $status
