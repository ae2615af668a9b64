#!/usr/bin/env bash
# settings_file_timing.sh TIMING_PROGRAM [MEGABYTES]: writes a settings file
# of about MEGABYTES (200 by default) -- a large section of other keys, then
# [Param] -- and runs the timing program on it (load, then save).
set -euo pipefail
program=$1
megabytes=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lines=$((megabytes * 1024 * 1024 / 32))
{
  printf '[Autre]\r\n'
  awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++) printf "Cle%07d=une valeur de test\r\n", i }'
  printf '[Param]\r\nLabelDevise=Ecu fr\r\nFFTaux=2,5\r\nLabelDevDest=Mark ALLEMAND\r\nDevDestTaux=1.95583\r\n'
} >"$work/Convtaux.ini"
echo "file: $(du -m "$work/Convtaux.ini" | cut -f1) MiB, $((lines + 6)) lines"
XDG_CONFIG_HOME=$work "$program"
