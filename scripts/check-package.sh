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
for name in diagnostics messaging; do
  lib_deb=$(echo "$build"/package/libconvtaux-${name}2_*.deb)
  [ -f "$lib_deb" ] || fail "no package libconvtaux-${name}2"
  dpkg-deb --ctrl-tarfile "$lib_deb" | tar -xO ./shlibs | grep -qx "libconvtaux-$name 2 libconvtaux-${name}2 (>= $version)" \
    || fail "libconvtaux-${name}2 has no shlibs line for libconvtaux-$name.so.2"
  dpkg-deb --ctrl-tarfile "$lib_deb" | tar -xO ./triggers | grep -qx 'activate-noawait ldconfig' \
    || fail "libconvtaux-${name}2 does not run ldconfig through a trigger"
done
dpkg-deb --field "$build"/package/libconvtaux-messaging2_*.deb Depends | grep -q "libconvtaux-diagnostics2 (= $version)" \
  || fail "libconvtaux-messaging2 does not depend on libconvtaux-diagnostics2"
dpkg-deb --field "$build"/package/libconvtaux-dev_*.deb Depends | grep -q "libconvtaux-messaging2 (= $version)" \
  || fail "libconvtaux-dev does not depend on libconvtaux-messaging2"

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
