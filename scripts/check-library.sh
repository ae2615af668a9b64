#!/usr/bin/env bash
# check-library.sh [BUILD_DIR]: the public libraries as another program's
# developer uses them.  Installs the build (default: build) into a temporary
# prefix, compiles each installed header on its own, builds the examples
# against that prefix only (never the source or build tree), runs the task
# list and slot buffer examples, runs each reporting example with a message
# server on a private session bus and without one, and finds each record in
# the server's log or in the example's own log file.  Then runs them on a
# bus that starts the installed server through the installed service file
# (check_activation).  Checks that the libraries export the installed API
# only, and compares their ABI with the committed baseline (abi/).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$(realpath "${1:-build}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-library: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
soversion=$(sed -n 's/^set(CONVTAUX_SOVERSION \([0-9]*\))$/\1/p' cmake/ConvtauxLibraries.cmake)
export soversion   # the functions below run in shells of their own too
libdir=$(dirname "$(find "$prefix" -name "libconvtaux-messaging.so.$soversion" -print -quit)")
[[ -d $libdir ]] || fail "libconvtaux-messaging.so.$soversion was not installed"

# Nothing of the build or source tree may be named by the installed files.
if grep -rlI -e "$build_dir" -e "$source_dir" "$prefix/include" "$libdir/cmake" "$libdir/pkgconfig"; then
  fail "installed CMake or pkg-config files name the build tree"
fi

# The examples get copies, so that nothing next to them can be found.
cp -r examples "$work/examples"
export LD_LIBRARY_PATH=$libdir
export PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_LIBDIR=$libdir/pkgconfig   # no system .pc files either

echo "check-library: C++ example, CMake and find_package"
cmake -S "$work/examples/report-a-failure" -B "$work/cxx-build" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/cxx-build" >/dev/null
cxx_example=$work/cxx-build/report-a-failure

echo "check-library: each installed header compiles on its own, with the prefix only"
for header in "$prefix"/include/convtaux/*.h; do
  echo "#include <convtaux/${header##*/}>" |
    c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$prefix/include" -x c++ - \
    || fail "<convtaux/${header##*/}> needs more than the installed headers"
done
for header in report.h version.h; do
  printf '#include <convtaux/%s>\nint main(void) { return 0; }\n' "$header" |
    cc -std=c99 -pedantic -fsyntax-only -Wall -Wextra -Werror -I"$prefix/include" -x c - \
    || fail "<convtaux/$header> is not plain C99"
done

# A C++ compiler below C++20 is told so by the C++ headers; the C headers
# stay usable from it.
for header in task_list.h slot_block.h status_code.h convtaux.h; do
  said=$(echo "#include <convtaux/$header>" | c++ -std=c++17 -fsyntax-only -I"$prefix/include" -x c++ - 2>&1 || true)
  grep -q 'error: #error "The Convtaux C++ headers need C++20' <<<"$said" || fail "<convtaux/$header> in C++17: no clear error"
done
printf '#include <convtaux/report.h>\n#include <convtaux/version.h>\n' |
  c++ -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I"$prefix/include" -x c++ - || fail "the C headers do not compile as C++17"

# --- What the libraries export: the installed API only (check-exports.sh).
echo "check-library: exported symbols"
bash "$source_dir/scripts/check-exports.sh" "$prefix/include" "$libdir"/libconvtaux-*.so."$soversion" \
  || fail "the libraries export more than the installed API"
# --- end of the exports check

echo "check-library: task list and slot buffer examples, CMake and find_package"
for example in list-tasks slot-buffer; do
  cmake -S "$work/examples/$example" -B "$work/$example-build" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
  cmake --build "$work/$example-build" >/dev/null
done
list_tasks=$work/list-tasks-build/list-tasks   # run below, next to a message server
mkdir -p "$work/run"
(cd "$work/run" && "$work/slot-buffer-build/slot-buffer") >"$work/out" 2>&1 \
  && grep -qx 'item 0: hello through slot 0' "$work/out" || { cat "$work/out"; fail "slot-buffer: item not read back"; }
[[ -z $(ls -A "$work/run") ]] || fail "the slot buffer example wrote a log: $(ls "$work/run")"
rm -rf "$work/run"

echo "check-library: C example, pkg-config"
make -s -C "$work/examples/report-from-c" >/dev/null && [[ -x $work/examples/report-from-c/report-from-c ]] \
  || fail "the C example did not build"
c_example=$work/examples/report-from-c/report-from-c

# A moved prefix still builds through pkg-config and CMake (relocatable).
mv "$prefix" "$work/moved"
moved_pc=$work/moved/${libdir#"$prefix"/}/pkgconfig
include_dir=$(PKG_CONFIG_PATH=$moved_pc PKG_CONFIG_LIBDIR=$moved_pc pkg-config --cflags-only-I convtaux-messaging |
              awk '{print substr($1, 3)}')
[[ $(realpath -m "$include_dir") == "$work/moved/include" ]] || fail "pkg-config does not follow a moved prefix"
cmake -S "$work/examples/report-a-failure" -B "$work/cxx-moved" -DCMAKE_PREFIX_PATH="$work/moved" >/dev/null \
  || fail "find_package does not follow a moved prefix"
mv "$work/moved" "$prefix"

# The log of a record's text, decoded by the installed library itself.
python_decoder() {
  python3 - "$libdir/libconvtaux-diagnostics.so.$soversion" "$@" <<'PY'
import ctypes, sys
lib = ctypes.CDLL(sys.argv[1])
class Record(ctypes.Structure):
    _fields_ = [("enabled", ctypes.c_ubyte), ("trace_all", ctypes.c_ubyte), ("err2file", ctypes.c_ubyte),
                ("code", ctypes.c_ubyte), ("sub_code", ctypes.c_uint)] + \
               [(n, ctypes.c_char * 301) for n in ("module_info", "exe_name", "module_name", "call_path",
                                                  "object_name", "object_info", "err_text")]
size = lib.convtaux_record_size()
data = open(sys.argv[2], "rb").read()
for i in range(0, len(data) - size + 1, size):
    record = Record()
    chunk = (ctypes.c_ubyte * size).from_buffer_copy(data[i:i + size])
    assert lib.convtaux_decode_record(chunk, size, ctypes.byref(record)) == 0
    print(f"{record.code} {record.sub_code} {record.err_text.decode()}")
PY
}

# Runs "$@" in $work/run with a unique text; finds the record in `where`
# (server: the server's log; own: the program's own log file).
run_example() {
  local where=$1 log_name=$2 code_sub=$3; shift 3
  local text="check $RANDOM$RANDOM"
  rm -rf "$work/run"; mkdir -p "$work/run"
  (cd "$work/run" && "$@" "$text") >"$work/out" 2>&1 || { cat "$work/out"; fail "$* failed"; }
  local log
  if [[ $where == server ]]; then log=$work/server.LOG; else log=$work/run/$log_name; fi
  [[ -f $log ]] || { cat "$work/out"; fail "$1: no log $log"; }
  python_decoder "$log" | grep -qx "$code_sub $text" || { cat "$work/out"; fail "$1: record '$text' not in $log"; }
  if [[ $where == server && -f $work/run/$log_name ]]; then fail "$1: record also in its own log"; fi
  echo "check-library:   $(basename "$1"): found in the $where log"
}

python_example() { python3 "$work/examples/python/report.py" "$@"; }

# Starts the installed server on the current bus, logging to
# $work/server.LOG, and returns once it owns its name; it is stopped when
# the shell ends.
start_server() {
  "$prefix/bin/MSG_SERV.EXE" --log "$work/server.LOG" & server=$!
  trap 'kill $server 2>/dev/null; wait $server 2>/dev/null' EXIT
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.convtaux.TCFMapServ 2>/dev/null | grep -q 'boolean true' && return 0
    sleep 0.05
  done
}

run_all() {
  local where=$1
  run_example "$where" report-from-c.LOG "8 2" "$c_example"
  local python_log
  python_log=$(python3 -c 'import os, sys; print(os.path.basename(os.path.realpath(sys.executable)))').LOG
  run_example "$where" "$python_log" "8 3" python_example
  # The C++ example writes a fixed text; look for it.
  rm -rf "$work/run"; mkdir -p "$work/run"
  (cd "$work/run" && "$cxx_example") >"$work/out" 2>&1 || { cat "$work/out"; fail "report-a-failure failed"; }
  local log=$work/run/report-a-failure.LOG
  [[ $where == server ]] && log=$work/server.LOG
  python_decoder "$log" | grep -qx "8 2 disk full" || { cat "$work/out"; fail "report-a-failure: record not in $log"; }
  echo "check-library:   report-a-failure: found in the $where log"
}

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A private bus that activates nothing: an installed MSG_SERV.EXE may not
# answer in place of the one this script starts.
cat >"$work/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF

echo "check-library: without a message server"
dbus-run-session --config-file="$work/bus.conf" -- bash -c "$(declare -f fail run_example python_decoder python_example run_all); \
  work='$work' libdir='$libdir' c_example='$c_example' cxx_example='$cxx_example'; run_all own"

echo "check-library: with a message server on a private bus"
dbus-run-session --config-file="$work/bus.conf" -- bash -c "$(declare -f fail run_example python_decoder python_example run_all start_server); \
  work='$work' libdir='$libdir' prefix='$prefix' c_example='$c_example' cxx_example='$cxx_example' list_tasks='$list_tasks'
  start_server
  run_all server
  (cd \"\$work\" && \"\$list_tasks\" MSG_SERV.EXE) >\"\$work/out\" 2>&1 && grep -qx 'MSG_SERV.EXE: task [0-9]*' \"\$work/out\" \
    || { cat \"\$work/out\"; fail 'list-tasks did not find the message server'; }
  echo 'check-library:   list-tasks: found MSG_SERV.EXE'"

# --- The one-call C++ report (convtaux::Report, ProcedureScope's header):
# its result says where the record went.  Without a server the record is in
# the program's own log; with one it is collected, and in the server's log
# only.
echo "check-library: one-call C++ report, CMake and find_package"
cmake -S "$work/examples/report-in-one-call" -B "$work/one-call-build" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$work/one-call-build" >/dev/null
one_call=$work/one-call-build/report-in-one-call
dbus-run-session --config-file="$work/bus.conf" -- bash -c "$(declare -f fail run_example python_decoder start_server); \
  work='$work' libdir='$libdir' prefix='$prefix'
  run_example own report-in-one-call.LOG '8 2' '$one_call'
  grep -qx 'written to report-in-one-call.LOG' \"\$work/out\" || { cat \"\$work/out\"; fail 'report-in-one-call: its result does not name its log'; }
  start_server
  run_example server report-in-one-call.LOG '8 2' '$one_call'
  grep -qx 'collected by the message server' \"\$work/out\" || { cat \"\$work/out\"; fail 'report-in-one-call: its result does not say collected'; }"
# --- end of the one-call report

# check_activation: a bus whose service folder holds the installed service
# file and nothing else, no server running.  Each reporting example (the
# C++ one, which makes no Qt application object of its own; the C one; the
# Python one) has the bus start the installed server, and its record reaches
# the server's log in its state folder; the server is stopped after each.
# With a state folder that the server cannot make, the server ends at
# start-up: the example stops waiting at once (it asks for 10 minutes, more
# than the time it is given) and writes its own log.
check_activation() {
  local services=$prefix/share/dbus-1/services
  [[ -f $services/org.convtaux.TCFMapServ.service ]] || fail "no service file installed in $services"
  sed "s|<auth>|<servicedir>$services</servicedir>\\n  <auth>|" "$work/bus.conf" >"$work/activating-bus.conf"
  touch "$work/not-a-folder"
  local outcome state
  for outcome in starts refused; do
    state=$work/state
    [[ $outcome == refused ]] && state=$work/not-a-folder/state
    XDG_STATE_HOME=$state dbus-run-session --config-file="$work/activating-bus.conf" -- bash -c \
      "$(declare -f fail python_decoder activation_run); \
       work='$work' libdir='$libdir' c_example='$c_example' cxx_example='$cxx_example'; \
       activation_run $outcome '$state/convtaux/MSG_SERV.LOG'"
  done
}

# activation_run starts|refused SERVER_LOG: the three examples on the
# activating bus, the server started by the bus or refused by it.
activation_run() {
  local outcome=$1 server_log=$2 service=org.convtaux.TCFMapServ
  bus_call() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      "org.freedesktop.DBus.$1" "${@:2}"
  }
  server_runs() { bus_call NameHasOwner "string:$service" | grep -q 'boolean true'; }
  local name log_name code_sub text wait=60000 i
  [[ $outcome == refused ]] && wait=600000
  local -a command
  for name in cxx c python; do
    text="activation $RANDOM$RANDOM"
    case $name in
      cxx) log_name=report-a-failure.LOG code_sub="8 2" text="disk full" command=("$cxx_example" "$wait") ;;
      c) log_name=report-from-c.LOG code_sub="8 2" command=("$c_example" "$text" "$wait") ;;
      python)
        log_name=$(python3 -c 'import os, sys; print(os.path.basename(os.path.realpath(sys.executable)))').LOG
        code_sub="8 3" command=(python3 "$work/examples/python/report.py" "$text" "$wait") ;;
    esac
    ! server_runs || fail "$name: a server runs before the example"
    rm -rf "$work/run"; mkdir -p "$work/run"
    (cd "$work/run" && timeout 240 "${command[@]}") >"$work/out" 2>&1 \
      || { cat "$work/out"; fail "$name on an activating bus failed or did not end"; }
    if [[ $outcome == refused ]]; then
      python_decoder "$work/run/$log_name" | grep -qx "$code_sub $text" \
        || { cat "$work/out"; fail "$name: record not in its own log after the server could not start"; }
      echo "check-library:   $name: the server could not start, record in its own log"
      continue
    fi
    server_runs || { cat "$work/out"; fail "$name: the bus did not start the server"; }
    # The C++ example only hands its record over: the server logs it soon after.
    for i in $(seq 600); do
      [[ -f $server_log ]] && python_decoder "$server_log" | grep -qx "$code_sub $text" && break
      sleep 0.1
    done
    python_decoder "$server_log" | grep -qx "$code_sub $text" \
      || { cat "$work/out"; fail "$name: record not in the started server's log"; }
    [[ ! -e $work/run/$log_name ]] || fail "$name: record also in its own log"
    kill -TERM "$(bus_call GetConnectionUnixProcessID "string:$service" | awk '/uint32/ {print $2}')"
    for i in $(seq 300); do server_runs || break; sleep 0.1; done
    echo "check-library:   $name: the bus started the installed server, record in its log"
  done
}

echo "check-library: a bus that starts the installed server"
check_activation

echo "check-library: ABI against abi/"
bash scripts/check-abi.sh "$prefix" "$libdir"
echo "check-library: ok"
