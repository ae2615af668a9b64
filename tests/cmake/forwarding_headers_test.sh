#!/bin/bash
# One header per set of declarations, spelled one way: no header of the
# project only includes another one.  A public header's declarations are
# included as <convtaux/...> wherever they are used, never through a project
# header that stands in for it.
#   forwarding_headers_test.sh SOURCE_DIR
set -u
cd "$1" || exit 1
status=0
while IFS= read -r -d '' header; do
  # What is left without #pragma once, comments and blank lines.
  body=$(grep -v -E '^[[:space:]]*(//.*)?$|^#pragma once' "$header")
  if [[ $body == '#include '* && $body != *$'\n'* ]]; then
    echo "FAIL: $header only includes ${body#'#include '}"
    status=1
  fi
done < <(find converter diagnostics messaging platform tools benchmarks examples tests -name '*.h' -print0)
((status == 0)) && echo "ok: no header only forwards to another"
exit $status
