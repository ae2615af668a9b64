#!/usr/bin/env bash
# check-exports.sh INCLUDE_DIR LIBRARY...: what installed shared libraries
# export.  Each exported symbol must be
#   - a name of namespace convtaux (with its type information, virtual table
#     or thunk) or a C function convtaux_*: no copy of a standard library
#     template, nothing of another library;
#   - declared in a header under INCLUDE_DIR: nothing internal;
# and exported by one of the libraries only; and no symbol at all, exported
# or not, may belong to the programs' own code, which is built into the
# programs.
set -euo pipefail
include_dir=$1; shift
status=0
fail() { echo "check-exports: $*" >&2; status=1; }

# The programs' own parts (convtaux-log's listing, the server's registry and
# collector, convtaux-report's notes).
programs_own='AlignedListing|FormatJsonRecord|RecordCollector|FMapRegistry|EnglishLibraryNote'

# The last name of a demangled symbol: "convtaux::TCGestMsg::PDoneVirt(int)"
# -> "PDoneVirt", "typeinfo for convtaux::TCErrorMsg" -> "TCErrorMsg".
last_name() {
  sed -E -e 's/^(typeinfo name|typeinfo|vtable|VTT|guard variable|non-virtual thunk|virtual thunk) (for|to) //' \
         -e 's/\[abi:[^]]*\]//g' -e 's/\(.*$//' -e ':a' -e 's/<[^<>]*>//g' -e 'ta' \
         -e 's/.*:://' -e 's/^~//'
}

for library in "$@"; do
  name=$(basename "$library")
  before=$status status=0
  exported=$(nm -DC --defined-only "$library" | cut -d' ' -f3-)
  outside=$(grep -vE '^((typeinfo name|typeinfo|vtable|VTT|guard variable) for |(non-virtual|virtual) thunk to )?convtaux::|^convtaux_' <<<"$exported" || true)
  [[ -z $outside ]] || fail "$name exports names outside the API:"$'\n'"$outside"
  while IFS= read -r symbol; do
    [[ -n $symbol ]] || continue
    word=$(last_name <<<"$symbol")
    [[ $word == operator* ]] && continue   # operators are found by their class
    grep -rqw -- "$word" "$include_dir" || fail "$name exports $symbol, declared in no installed header"
  done <<<"$exported"
  if nm -C "$library" 2>/dev/null | grep -E "$programs_own" | head -5 | grep .; then
    fail "$name holds the programs' own code (above)"
  fi
  ((status)) || echo "check-exports: $name: $(wc -l <<<"$exported") symbols, all of the installed API"
  ((status |= before)) || true
done
# A symbol that two libraries export is a second copy of its code and state.
twice=$(for library in "$@"; do nm -D --defined-only "$library" | awk '{ print $3 }' | sort -u; done | sort | uniq -d)
[[ -z $twice ]] || fail "exported by more than one library:"$'\n'"$(c++filt <<<"$twice")"
exit $status
