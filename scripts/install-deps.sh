#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins libqt6test6 libqt6dbus6
  qt6-svg-dev libxcb1-dev imagemagick
  xvfb xauth xdotool x11-utils
  weston qt6-wayland
  dbus dbus-daemon
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  fonts-liberation fonts-dejavu-core
  locales util-linux
  libcli11-dev scdoc
  libsystemd-dev systemd systemd-journal-remote iproute2
  clang libfuzzer-14-dev libclang-rt-14-dev
  dpkg-dev file lintian desktop-file-utils appstream
  abigail-tools python3
  # The Wayland desktops the window tests run under, and the client library
  # that asks a desktop whether it draws window frames.
  mutter kwin-wayland kwin-style-breeze sway grim libwayland-dev
  # The screen reader test: orca, speaking through speech-dispatcher.
  orca speech-dispatcher
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Locales used by the separator tests.
need_locales=()
for l in fr_FR.UTF-8 de_DE.UTF-8 en_US.UTF-8; do
  norm=$(echo "${l}" | sed 's/UTF-8/utf8/')
  if ! locale -a 2>/dev/null | grep -qx "${norm}"; then
    need_locales+=("$l")
  fi
done
if ((${#need_locales[@]})); then
  for l in "${need_locales[@]}"; do
    grep -q "^${l} UTF-8" /etc/locale.gen 2>/dev/null || echo "${l} UTF-8" >> /etc/locale.gen
  done
  locale-gen >/dev/null
fi
