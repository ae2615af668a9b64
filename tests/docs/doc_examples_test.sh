#!/usr/bin/env bash
# Runs the commands and examples of the documents against the programs of a
# build, so that a document cannot drift from the program.
#   doc_examples_test.sh SOURCE_DIR BUILD_DIR
#
# What the documents hold, and what is done with it:
#   ```console blocks of README.md and tools/README.md, and the ``` blocks of
#   the manual pages (docs/man/**/*.scd): each "$ COMMAND" line is run; the
#   lines after it, up to the next "$ " line or the end of the block, are
#   exactly what it prints on standard output; it ends with status 0.
#   ```sh blocks: each line, without its "# comment", is a command that ends
#   with status 0; a command of the table below is run in the safe form the
#   table gives, or skipped for the reason it gives.
#   Inline `bash scripts/...`, `bash benchmarks/...`, `build/bin/...` and
#   `man [-L LANGUAGE] PAGE`: the script, program or manual page exists.
#   docs/library.md: each block that a line names as an example file is that
#   file, and its C++ snippets compile (library_doc_blocks.py).
#   The French manual pages list the files their English pages list.
# Every "--preset NAME" and "scripts/build.sh NAME" names a preset of
# CMakePresets.json, of the kind its command takes.
#
# The commands of one document run in turn in an empty folder of its own
# (a later example may read a file an earlier one wrote), with the build's
# programs first on PATH, "build" a link to the build tree, the C locale
# (so amounts show with a full stop), and no display or session bus.
set -u
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
documents=(README.md tools/README.md)
while IFS= read -r page; do documents+=("${page#"$source_dir"/}"); done \
  < <(find "$source_dir/docs/man" -name '*.scd' | sort)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The commands that are not run as they stand: the safe form, or "SKIP: why".
declare -A instead=(
  ["bash scripts/run.sh"]="SKIP: installs packages as root, builds and opens the window"
  ["bash scripts/test.sh"]="SKIP: the whole test suite, which runs this test"
  ['cmake --preset default && cmake --build --preset default -j"$(nproc)"']="SKIP: builds the tree this test runs from"
  ['ctest --preset default -j"$(nproc)"']="ctest --test-dir build -N"
  ["ctest --preset default -L messaging_tobuffer_test"]="ctest --test-dir build -N -L messaging_tobuffer_test"
  ['ctest --preset asan -j"$(nproc)"']="test_presets_exist asan clang"
  ["bash scripts/check-abi.sh --update build-release"]="SKIP: rewrites the committed ABI baseline from the release build; scripts/check-library.sh compares each build with it"
  ['cmake --preset release && cmake --build --preset release -j"$(nproc)"']="SKIP: a second whole build; scripts/test.sh --all makes it"
  ["cpack --preset release"]="SKIP: needs the release build; scripts/test.sh --all makes and checks the package"
  ["apt install ./build-release/package/convtaux_*.deb"]="SKIP: installs into the system, as root"
  ["cmake --install build-release --prefix /usr/local"]='cmake --install build --prefix "$PWD/usr-local" >/dev/null && installed_tree_is_whole "$PWD/usr-local"'
)

# installed_tree_is_whole PREFIX: what the README says an installation gives.
installed_tree_is_whole() {
  local prefix=$1 program missing=0
  for program in convtaux convtaux-cli convtaux-log convtaux-report MSG_SERV.EXE; do
    [ -x "$prefix/bin/$program" ] || { echo "no $prefix/bin/$program"; missing=1; }
    if [ -n "$CONVTAUX_MAN_PAGES" ]; then
      [ -f "$prefix/share/man/man1/$program.1.gz" ] || { echo "no manual page $program.1.gz"; missing=1; }
    fi
  done
  if [ -n "$CONVTAUX_MAN_PAGES" ]; then
    for program in convtaux convtaux-cli; do
      [ -f "$prefix/share/man/fr/man1/$program.1.gz" ] || { echo "no French manual page $program.1.gz"; missing=1; }
    done
  fi
  return $missing
}
export -f installed_tree_is_whole

# test_presets_exist NAME...: CMakePresets.json has these test presets.
test_presets_exist() {
  local listing name
  listing=$(cd "$CONVTAUX_SOURCE_DIR" && ctest --list-presets) || return 1
  for name in "$@"; do
    grep -q "\"$name\"" <<<"$listing" || { echo "no test preset $name" >&2; return 1; }
  done
}
export -f test_presets_exist
export CONVTAUX_SOURCE_DIR=$source_dir
export CONVTAUX_MAN_PAGES=
[ -d "$build_dir/docs/man" ] && [ -n "$(find "$build_dir/docs/man" -name '*.1.gz' -print -quit)" ] \
  && CONVTAUX_MAN_PAGES=1

# preset_exists KIND NAME: KIND is configure, build, test or package.
preset_exists() {
  local listing
  case $1 in
    configure) listing=$(cd "$source_dir" && cmake --list-presets 2>/dev/null) ;;
    build) listing=$(cd "$source_dir" && cmake --build --list-presets 2>/dev/null) ;;
    test) listing=$(cd "$source_dir" && ctest --list-presets 2>/dev/null) ;;
    package) listing=$(cd "$source_dir" && cpack --list-presets 2>/dev/null) ;;
  esac
  grep -q "^ *\"$2\"" <<<"$listing"
}

# check_names WHERE COMMAND: the presets, scripts, programs and manual pages
# a command names exist.
check_names() {
  local where=$1 command=$2 kind word previous= before=
  if [[ $command =~ ^man( -L ([a-z]+))?\ ([^ ]+)$ ]]; then
    if [ -n "$CONVTAUX_MAN_PAGES" ]; then
      checks=$((checks + 1))
      [ -f "$build_dir/docs/man/${BASH_REMATCH[2]:+${BASH_REMATCH[2]}/}${BASH_REMATCH[3]}.1.gz" ] \
        || fail "$where: no manual page for '$command'"
    fi
    return
  fi
  for word in $command; do
    if [ "$previous" = --preset ]; then
      case $before in
        *"cmake --build"*) kind=build ;;
        *ctest*) kind=test ;;
        *cpack*) kind=package ;;
        *) kind=configure ;;
      esac
      checks=$((checks + 1))
      preset_exists "$kind" "$word" || fail "$where: no $kind preset '$word' in: $command"
    fi
    if [ "$previous" = scripts/build.sh ]; then
      checks=$((checks + 1))
      preset_exists configure "$word" || fail "$where: no preset '$word' in: $command"
    fi
    case $word in
      scripts/* | benchmarks/*)
        checks=$((checks + 1))
        [ -e "$source_dir/$word" ] || fail "$where: no file $word" ;;
      build/bin/*)
        checks=$((checks + 1))
        [ -x "$build_dir/bin/${word#build/bin/}" ] || fail "$where: no program $word" ;;
    esac
    [[ $word == *";"* || $word == "&&" ]] && before= || before="$before $word"
    previous=$word
  done
}

# run_command WHERE COMMAND EXPECTED: runs COMMAND in the document's folder;
# EXPECTED is its standard output, or "-" when the document shows none.
run_command() {
  local where=$1 command=$2 expected=$3 status
  checks=$((checks + 1))
  (cd "$folder" && timeout -s KILL 120 bash -c "$command" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
  if [ "$status" -ne 0 ]; then
    fail "$where: '$command' ended with status $status: $(head -c 600 "$work/err")"
  elif [ "$expected" != - ] && [ "$(cat "$work/out")" != "$expected" ]; then
    fail "$where: '$command' printed:"$'\n'"$(cat "$work/out")"$'\n'"instead of:"$'\n'"$expected"
  fi
}

# A console block: "$ " lines and the output that follows each.
run_transcript() {
  local where=$1 block=$2 line command= expected= started=0
  while IFS= read -r line; do
    if [[ $line == '$ '* ]]; then
      [ "$started" -eq 1 ] && run_command "$where" "$command" "$expected"
      command=${line#'$ '}
      expected=
      started=1
      check_names "$where" "$command"
    elif [ "$started" -eq 1 ]; then
      expected+=${expected:+$'\n'}$line
    else
      fail "$where: a console block begins with '$line', not with a command"
    fi
  done <<<"$block"
  [ "$started" -eq 1 ] && run_command "$where" "$command" "$expected"
}

# A sh block: one command a line, comments dropped.
run_commands() {
  local where=$1 block=$2 line command form
  while IFS= read -r line; do
    command=$(sed -E 's/(^|[[:space:]]+)#([[:space:]].*)?$//; s/[[:space:]]+$//' <<<"$line")
    [ -n "$command" ] || continue
    check_names "$where" "$command"
    form=${instead[$command]-}
    case $form in
      "") run_command "$where" "$command" - ;;
      SKIP:*) echo "skipped: $command (${form#SKIP: })" ;;
      *) run_command "$where" "$form" - ;;
    esac
  done <<<"$block"
}

# The fenced blocks of one document, in order, each handed to its runner.
run_document() {
  local document=$1 path=$source_dir/$1 line number=0 in_block=0 kind= indent= block= start=0
  local is_page=0
  [[ $document == *.scd ]] && is_page=1
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    if [ "$in_block" -eq 0 ]; then
      if [[ $line =~ ^([[:space:]]*)\`\`\`([a-z]*)[[:space:]]*$ ]]; then
        in_block=1; indent=${BASH_REMATCH[1]}; kind=${BASH_REMATCH[2]}; block=; start=$number
        [ "$is_page" -eq 1 ] && kind=console
      elif [ "$is_page" -eq 0 ]; then
        # Inline commands: the scripts and programs they name exist.
        while [[ $line =~ \`((bash )?(scripts|benchmarks|build/bin)/[^\`]*|man [^\`]*)\` ]]; do
          local span=${BASH_REMATCH[0]} inline=${BASH_REMATCH[1]}
          line=${line/"$span"/}
          check_names "$document:$number" "$inline"
        done
      fi
      continue
    fi
    if [[ $line =~ ^[[:space:]]*\`\`\`[[:space:]]*$ ]]; then
      in_block=0
      case $kind in
        console) run_transcript "$document:$start" "$block" ;;
        sh) run_commands "$document:$start" "$block" ;;
        *) fail "$document:$start: a block of kind '$kind': write console (a session) or sh (commands)" ;;
      esac
      continue
    fi
    line=${line#"$indent"}
    # scdoc takes a backslash as an escape, even in a literal block.
    [ "$is_page" -eq 1 ] && line=${line//\\\\/\\}
    block+=${block:+$'\n'}$line
  done <"$path"
  [ "$in_block" -eq 0 ] || fail "$document:$start: block not closed"
}

for document in "${documents[@]}"; do
  folder=$work/$(tr / _ <<<"$document")
  mkdir -p "$folder/.home" "$folder/.runtime"
  chmod 700 "$folder/.runtime"
  ln -s "$build_dir" "$folder/build"
  echo "1 1" >"$work/count"   # a run that breaks off counts as a failure
  (
    export PATH="$build_dir/bin:$PATH" LC_ALL=C.UTF-8 HOME=$folder/.home \
      XDG_CONFIG_HOME=$folder/.home/.config XDG_RUNTIME_DIR=$folder/.runtime \
      DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/.runtime/no-bus QT_QPA_PLATFORM=offscreen
    unset LANG LANGUAGE LC_NUMERIC DISPLAY WAYLAND_DISPLAY
    checks=0 failures=0
    run_document "$document"
    echo "$checks $failures" >"$work/count"
  )
  read -r document_checks document_failures <"$work/count"
  checks=$((checks + document_checks))
  failures=$((failures + document_failures))
done

# docs/library.md: its blocks are the example files they name, its C++
# snippets compile against the headers (library_doc_blocks.py).
python3 "$source_dir/tests/docs/library_doc_blocks.py" "$source_dir" "$build_dir" >"$work/library.out" 2>&1
library_status=$?
grep -v '^ok: ' "$work/library.out"
read -r library_passed library_failed < <(sed -n 's/.*: \([0-9]*\) passed, \([0-9]*\) failed$/\1 \2/p' "$work/library.out")
checks=$((checks + ${library_passed:-0} + ${library_failed:-1}))
failures=$((failures + ${library_failed:-1}))
[ "$library_status" -eq 0 ] || [ "${library_failed:-1}" -gt 0 ] || { failures=$((failures + 1)); checks=$((checks + 1)); }

# A translated manual page lists the same files as the English one: the
# paths that open each entry of FILES and of FICHIERS.
file_entries() {   # file_entries PAGE SECTION
  awk -v section="# $2" '$0 == section { inside = 1; next } /^# / { inside = 0 } inside && /^_/' "$1" |
    grep -oE '^_[^_]+_' | sort
}
for page in "$source_dir"/docs/man/fr/*.scd; do
  english=$source_dir/docs/man/$(basename "$page")
  [ -f "$english" ] || continue
  checks=$((checks + 1))
  if [ "$(file_entries "$english" FILES)" != "$(file_entries "$page" FICHIERS)" ]; then
    fail "docs/man/fr/$(basename "$page"): FICHIERS lists other files than FILES of the English page:"$'\n'"$(diff <(file_entries "$english" FILES) <(file_entries "$page" FICHIERS))"
  fi
done

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
