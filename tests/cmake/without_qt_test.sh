#!/bin/bash
# A build without Qt (CONVTAUX_WITH_GUI=OFF): the configure step must not look
# for Qt, and the Qt-free libraries and programs must build.  As root the
# check runs in a mount namespace of its own where Qt's CMake packages and
# headers are hidden under empty folders, as on a machine without Qt; as
# another user only find_package(Qt6) is turned off
# (CMAKE_DISABLE_FIND_PACKAGE_Qt6, an error for a REQUIRED package).  Either
# way the configured tree must name no Qt package, library or header.
# A whole configure and build: scripts/test.sh runs it as a stage of its own.
#   without_qt_test.sh SOURCE_DIR WORK_DIR [COMPILER_LAUNCHER]
set -u
source_dir=$1 work=$2 launcher=${3:-}

# The folders are hidden only inside a mount namespace of the check's own
# (never in the one of PID 1, whose mounts the whole machine sees).
if [[ ${1:-} == --in-namespace ]]; then
    shift
    source_dir=$1 work=$2 launcher=${3:-}
    if [[ $(readlink /proc/self/ns/mnt) == "$(readlink /proc/1/ns/mnt)" ]]; then
        echo "FAIL: not in a mount namespace of its own"; exit 1
    fi
    shopt -s nullglob
    hidden=0
    for folder in /usr/lib/*/cmake/Qt6* /usr/lib/cmake/Qt6* /usr/include/*/qt6 /usr/include/qt6; do
        [[ -d $folder ]] || continue
        mount -t tmpfs -o size=64k,mode=0755 convtaux-no-qt "$folder" || { echo "FAIL: cannot hide $folder"; exit 1; }
        hidden=$((hidden + 1))
    done
    echo "Qt hidden: $hidden folders"
elif [[ $(id -u) == 0 ]] && unshare --mount true 2>/dev/null; then
    exec unshare --mount --propagation private bash "$0" --in-namespace "$@"
else
    echo "Not root: Qt stays visible, only find_package(Qt6) is turned off"
fi

rm -rf "$work"
mkdir -p "$work"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONVTAUX_WITH_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON
         -DCONVTAUX_BUILD_BENCHMARKS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
if [[ -n $launcher ]]; then
    options+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" -DCMAKE_C_COMPILER_LAUNCHER="$launcher")
fi
if command -v ninja >/dev/null; then
    options+=(-G Ninja)
fi
if ! cmake -S "$source_dir" -B "$work" "${options[@]}" >"$work/configure.log" 2>&1; then
    echo "FAIL: the configure step without Qt:"; cat "$work/configure.log"; exit 1
fi

failures=0
# No Qt package was found, and no build rule names a Qt library or header.
if grep -E '^Qt6[A-Za-z]*_DIR:' "$work/CMakeCache.txt"; then
    echo "FAIL: a Qt package was looked up"; failures=$((failures + 1))
fi
if grep -rlE 'libQt6|/qt6/|Qt6::' "$work" --include=build.ninja --include='*.make' --include=link.txt \
        --include=flags.make; then
    echo "FAIL: build rules name Qt"; failures=$((failures + 1))
fi
# The Qt parts are not in the build at all.
targets=$(cmake --build "$work" --target help 2>/dev/null)
for target in convtaux convtaux_window convtaux_messaging convtaux-messaging convtaux_platform_qt msg_serv; do
    if grep -qE "(^|[ /])$target(:| |$)" <<<"$targets"; then
        echo "FAIL: the Qt target $target is in the build"; failures=$((failures + 1))
    fi
done

# The Qt-free libraries and programs build.
if ! cmake --build "$work" -j"$(nproc)" --target convtaux_slot_buffer convtaux-diagnostics convtaux-log \
        convtaux_converter_core >"$work/build.log" 2>&1; then
    echo "FAIL: the build without Qt:"; tail -50 "$work/build.log"; failures=$((failures + 1))
else
    echo "ok: configured and built without Qt"
fi
exit $((failures > 0))
