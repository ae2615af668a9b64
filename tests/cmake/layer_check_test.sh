#!/bin/bash
# The configure-time layer check (cmake/ConvtauxLayers.cmake) on a small
# project: it passes while the Qt-free targets stay free of Qt, and fails the
# configure step, naming the way Qt came in, for every way Qt can reach them.
#   layer_check_test.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# configure CASE EXPECTED_STATUS TEXT: configures the small project with
# LAYER_CASE=CASE; its status must be EXPECTED_STATUS (0 or 1) and its output
# must hold TEXT.
configure() {
    local case=$1 expected=$2 text=$3 status=0
    cmake -S "$source_dir/tests/cmake/layer_check" -B "$work/$case" \
          -DCONVTAUX_SOURCE_DIR="$source_dir" -DLAYER_CASE="$case" >"$work/$case.log" 2>&1 || status=1
    # CMake wraps its messages: compare with every run of blanks as one space.
    if [[ $status != "$expected" ]] || ! tr -s ' \n' '  ' <"$work/$case.log" | grep -qF -- "$text"; then
        echo "FAIL: case $case: status $status (expected $expected), output:"
        cat "$work/$case.log"
        failures=$((failures + 1))
    else
        echo "ok: case $case"
    fi
}

configure clean 0 "Generating done"
configure public 1 "core must build without Qt, but it reaches Qt6::Core through core -> platform -> Qt6::Core"
configure private 1 "core must build without Qt, but it reaches Qt6::Widgets through core -> platform -> Qt6::Widgets"
configure shared 1 "numbers must build without Qt, but it reaches Qt6::Core through numbers -> helper -> Qt6::Core"
configure file 1 "core must build without Qt, but it reaches /usr/lib/x86_64-linux-gnu/libQt6Core.so.6"
configure include 1 "cli must build without Qt, but its include folders hold /usr/include/x86_64-linux-gnu/qt6/QtCore"
configure handed-on 1 "core must build without Qt, but core -> platform brings the include folder /usr/include/x86_64-linux-gnu/qt6"

exit $((failures > 0))
