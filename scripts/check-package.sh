#!/usr/bin/env bash
# check-package.sh BUILD_DIR: makes the Debian packages of a configured and
# built tree (the release preset's in CI) in BUILD_DIR/package/, where they
# are left, lists them, unpacks the program's package in a temporary folder
# and checks the unpacked programs and desktop files, then runs lintian on
# every package (errors and warnings fail, and so do the tags of a missing
# hardening flag or of sections left in the programs; everything else is
# shown).  Also installs the tree with cmake --install under another prefix
# and checks that the installed D-Bus service names the server there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1

work=$(mktemp -d /tmp/convtaux-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

rm -f "$build"/package/*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
debs=("$build"/package/*.deb)
deb=$(echo "$build"/package/convtaux_*.deb)
[ -f "$deb" ] || { echo "cpack made no convtaux .deb" >&2; exit 1; }
version=$(dpkg-deb --field "$deb" Version)
for package in "${debs[@]}"; do
  dpkg-deb --info "$package"
  dpkg-deb --contents "$package"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin

fail() { echo "FAIL: $*" >&2; exit 1; }

# The programs run from where they were unpacked.
out=$(LC_ALL=C "$bin/convtaux-cli" 100 FRF)
[ "$out" = "15.24" ] || fail "convtaux-cli 100 FRF printed '$out', not 15.24"

service=$root/usr/share/dbus-1/services/org.convtaux.TCFMapServ.service
grep -qx 'Exec=/usr/bin/MSG_SERV.EXE --state-log' "$service" || fail "the D-Bus service does not start /usr/bin/MSG_SERV.EXE"

desktop-file-validate "$root/usr/share/applications/org.convtaux.Convtaux.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.convtaux.Convtaux.metainfo.xml"

# lintian prints every tag down to pedantic and informational ones; errors
# and warnings fail the check, and so does a missing hardening flag or an
# unneeded section left in a program.
lintian --pedantic -I --fail-on error,warning --tag-display-limit 0 "${debs[@]}" | tee "$work/lintian.txt"
if grep -E '^[EWIP]: [^ ]+: (hardening-|binary-has-unneeded-section)' "$work/lintian.txt"; then
  fail "lintian: the programs miss hardening flags or keep unneeded sections"
fi

# The libraries' packages: the names Debian's policy gives their SONAMEs,
# shlibs and ldconfig triggers, and the Depends that tie them together.
so=$(sed -n 's/^set(CONVTAUX_SOVERSION \([0-9]*\))$/\1/p' cmake/ConvtauxLibraries.cmake)
for name in diagnostics messaging; do
  lib_deb=$(echo "$build"/package/libconvtaux-${name}${so}_*.deb)
  [ -f "$lib_deb" ] || fail "no package libconvtaux-${name}${so}"
  dpkg-deb --ctrl-tarfile "$lib_deb" | tar -xO ./shlibs | grep -qx "libconvtaux-$name $so libconvtaux-${name}${so} (>= $version)" \
    || fail "libconvtaux-${name}${so} has no shlibs line for libconvtaux-$name.so.$so"
  dpkg-deb --ctrl-tarfile "$lib_deb" | tar -xO ./triggers | grep -qx 'activate-noawait ldconfig' \
    || fail "libconvtaux-${name}${so} does not run ldconfig through a trigger"
done
dpkg-deb --field "$build"/package/libconvtaux-messaging${so}_*.deb Depends | grep -q "libconvtaux-diagnostics${so} (= $version)" \
  || fail "libconvtaux-messaging${so} does not depend on libconvtaux-diagnostics${so}"
dpkg-deb --field "$build"/package/libconvtaux-dev_*.deb Depends | grep -q "libconvtaux-messaging${so} (= $version)" \
  || fail "libconvtaux-dev does not depend on libconvtaux-messaging${so}"

# The packages' relations and fields: only the packages that need a session
# bus recommend one; the messaging library suggests the package of its
# collector; the libraries can be installed for several architectures.
field() { dpkg-deb --field "$(echo "$build"/package/"$1"_*.deb)" "$2"; }
[[ -z $(field libconvtaux-diagnostics${so} Recommends) ]] || fail "libconvtaux-diagnostics${so} recommends $(field libconvtaux-diagnostics${so} Recommends)"
for package in convtaux libconvtaux-messaging${so}; do
  field "$package" Recommends | grep -q 'dbus-session-bus' || fail "$package does not recommend a session bus"
done
field libconvtaux-messaging${so} Suggests | grep -q "^convtaux" || fail "libconvtaux-messaging${so} does not suggest convtaux (MSG_SERV.EXE)"
for package in libconvtaux-diagnostics${so} libconvtaux-messaging${so}; do
  [[ $(field "$package" Multi-Arch) == same ]] || fail "$package is not Multi-Arch: same"
done
# Installed-Size as dpkg-gencontrol counts it: regular files and symbolic
# links by their own size in KiB rounded up, 1 KiB for anything else.
for package in "${debs[@]}"; do
  counted=$(dpkg-deb --fsys-tarfile "$package" | tar -tv --numeric-owner | awk '
    $6 == "./" { next }
    /^-/ { kib += int(($3 + 1023) / 1024); next }
    /^l/ { target = $0; sub(/.* -> /, "", target); kib += int((length(target) + 1023) / 1024); next }
    { kib += 1 }
    END { print kib }')
  [[ $(dpkg-deb --field "$package" Installed-Size) == "$counted" ]] \
    || fail "$(basename "$package"): Installed-Size $(dpkg-deb --field "$package" Installed-Size), its files take $counted KiB"
done
# The list of programs in convtaux's Description keeps its indentation, to
# its last line.
description=$(dpkg-deb --field "$deb" Description)
for line in '  - convtaux-cli, which converts from the command line, in batches or in' \
            '    columns of CSV files;' '    demand by the D-Bus session bus.'; do
  grep -qxF -- "$line" <<<"$description" || fail "convtaux's Description lost the indentation of '$line':"$'\n'"$description"
done
# The development package holds the library's tutorial and its examples.
dev_contents=$(dpkg-deb --contents "$(echo "$build"/package/libconvtaux-dev_*.deb)")
for file in library.md examples/report-in-one-call/main.cpp examples/report-from-c/Makefile examples/python/report.py; do
  grep -q " ./usr/share/doc/libconvtaux-dev/$file\$" <<<"$dev_contents" || fail "libconvtaux-dev has no /usr/share/doc/libconvtaux-dev/$file"
done

# cmake --install under another prefix: the service follows the prefix.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
grep -qx "Exec=$work/prefix/bin/MSG_SERV.EXE --state-log" "$work/prefix/share/dbus-1/services/org.convtaux.TCFMapServ.service" \
  || fail "cmake --install --prefix: the D-Bus service does not start the server of that prefix"

# Every program has its manual page and answers --version with the
# project's version.
for program in "$bin"/*; do
  [ -f "$root/usr/share/man/man1/$(basename "$program").1.gz" ] || fail "no manual page for $(basename "$program")"
  out=$("$program" --version) || fail "$(basename "$program") --version failed"
  [[ $out == *"$version"* ]] || fail "$(basename "$program") --version printed '$out', not version $version"
done
echo "Package checks passed: $deb"
