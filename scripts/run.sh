#!/usr/bin/env bash
# Installs what is missing, builds, and starts the converter.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh default
program=build/bin/convtaux
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the converter on a virtual X server." >&2
  exec xvfb-run -a "$program"
fi
exec "$program"
