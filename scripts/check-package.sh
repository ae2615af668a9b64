#!/usr/bin/env bash
# check-package.sh BUILD_DIR: makes the Debian package of a configured and
# built tree (the release preset's in CI) in BUILD_DIR/package/, where it is
# left, lists it, unpacks it in a temporary folder and checks the unpacked
# programs and desktop files, then runs lintian on it (errors fail, and so do
# the tags of a missing hardening flag or of sections left in the programs;
# everything else is shown).  Also installs the tree with cmake --install
# under another prefix and checks that the installed D-Bus service names the
# server there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1

work=$(mktemp -d /tmp/convtaux-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

rm -f "$build"/package/*.deb
cpack --config "$build/CPackConfig.cmake" -B "$build/package" >/dev/null
deb=$(echo "$build"/package/*.deb)
[ -f "$deb" ] || { echo "cpack made no .deb" >&2; exit 1; }
version=$(dpkg-deb --field "$deb" Version)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

root=$work/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin

fail() { echo "FAIL: $*" >&2; exit 1; }

# The programs run from where they were unpacked.
out=$(LC_ALL=C "$bin/convtaux-cli" 100 FRF)
[ "$out" = "15.24" ] || fail "convtaux-cli 100 FRF printed '$out', not 15.24"

service=$root/usr/share/dbus-1/services/org.convtaux.TCFMapServ.service
grep -qx 'Exec=/usr/bin/MSG_SERV.EXE' "$service" || fail "the D-Bus service does not start /usr/bin/MSG_SERV.EXE"

desktop-file-validate "$root/usr/share/applications/org.convtaux.Convtaux.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.convtaux.Convtaux.metainfo.xml"

# lintian prints every tag down to pedantic and informational ones; errors
# fail the check, and so does a missing hardening flag or an unneeded
# section left in a program.
lintian --pedantic -I --fail-on error --tag-display-limit 0 "$deb" | tee "$work/lintian.txt"
if grep -E '^[EWIP]: [^ ]+: (hardening-|binary-has-unneeded-section)' "$work/lintian.txt"; then
  fail "lintian: the programs miss hardening flags or keep unneeded sections"
fi

# cmake --install under another prefix: the service follows the prefix.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
grep -qx "Exec=$work/prefix/bin/MSG_SERV.EXE" "$work/prefix/share/dbus-1/services/org.convtaux.TCFMapServ.service" \
  || fail "cmake --install --prefix: the D-Bus service does not start the server of that prefix"

# Every program has its manual page and answers --version with the
# project's version.
for program in "$bin"/*; do
  [ -f "$root/usr/share/man/man1/$(basename "$program").1.gz" ] || fail "no manual page for $(basename "$program")"
  out=$("$program" --version) || fail "$(basename "$program") --version failed"
  [[ $out == *"$version"* ]] || fail "$(basename "$program") --version printed '$out', not version $version"
done
echo "Package checks passed: $deb"
