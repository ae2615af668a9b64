#!/usr/bin/env bash
# check-abi.sh PREFIX LIBDIR: compares the ABI of the libraries installed
# under PREFIX (in LIBDIR) with the baseline committed in abi/.  Fails on an
# incompatible change (a symbol removed, a type changed) unless the
# library's SONAME has moved.  Added symbols are reported and accepted.
#
# check-abi.sh --update [BUILD_DIR]: writes the baseline again from a build
# (default: build), after a release that changes the ABI on purpose.
set -euo pipefail
cd "$(dirname "$0")/.."
libraries=(libconvtaux-diagnostics.so.2 libconvtaux-messaging.so.2)
abidw_options=(--no-corpus-path --no-comp-dir-path --no-show-locs --drop-private-types)

install_prefix() {   # a temporary install of BUILD_DIR, with debug information
  local build_dir=$1 prefix=$2
  cmake --install "$build_dir" --prefix "$prefix" >/dev/null
  dirname "$(find "$prefix" -name "${libraries[0]}" -print -quit)"
}

soname() { readelf -d "$1" | sed -n 's/.*Library soname: \[\(.*\)\]/\1/p'; }

if [[ ${1:-} == --update ]]; then
  build_dir=$(realpath "${2:-build}")
  work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
  libdir=$(install_prefix "$build_dir" "$work/prefix")
  mkdir -p abi
  for library in "${libraries[@]}"; do
    abidw "${abidw_options[@]}" --headers-dir "$work/prefix/include/convtaux" \
          --out-file "abi/${library}.abi" "$libdir/$library"
    echo "check-abi: abi/${library}.abi written"
  done
  exit 0
fi

prefix=$1 libdir=$2
status=0
for library in "${libraries[@]}"; do
  baseline=abi/${library}.abi
  [[ -f $baseline ]] || { echo "check-abi: no baseline $baseline" >&2; exit 1; }
  current=$(soname "$libdir/$library")
  if ! grep -q "soname='$current'" "$baseline"; then
    echo "check-abi: $library: SONAME is now $current, the baseline is of another: not compared"
    continue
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
  elif (( result & 4 )) && grep -qE '[1-9][0-9]* Changed' "$prefix/abidiff.txt"; then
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
