# Sourced by the tests that run the program under a Wayland desktop of its
# own, windowed inside the X server in DISPLAY (scripts/xvfb.sh), so that
# xdotool gives it real key and mouse events:
#   source scripts/xvfb.sh; source scripts/weston.sh; source scripts/desktops.sh
#   start_xvfb; DISPLAY=:$display_number start_desktop mutter   # weston, mutter, kwin, sway
# sets desktop_socket (an absolute path: WAYLAND_DISPLAY=$desktop_socket),
# desktop_x11_window (its window, for xdotool windowfocus) and desktop_log;
# stop_desktop ends it.  Each desktop runs in its own process group with a
# private HOME, configuration and runtime folder under desktop_work (a temp
# folder the caller removes), so nothing of the user's is read or changed.
#  - weston (scripts/weston.sh), x11 backend;
#  - mutter (GNOME): --nested --wayland --no-x11, on a private session bus;
#  - kwin (KDE): kwin_wayland windowed on X11.  Debian gives the binary a
#    file capability that makes it fail here (EPERM), so a copy without it
#    runs, under the same name (its platform plugin checks the name);
#  - sway: refuses root, so under root it runs as nobody (x11 backend,
#    pixman renderer), with a configuration of its own: no Xwayland, Super+F
#    toggles full screen.  The program, as root, reaches its socket all the
#    same.
desktop_pid=
start_desktop() {
  local name=$1
  desktop_work=$(mktemp -d)
  chmod 755 "$desktop_work"
  mkdir -p "$desktop_work/home" "$desktop_work/runtime"
  chmod 700 "$desktop_work/runtime"
  desktop_log=$desktop_work/log
  desktop_socket=
  desktop_x11_window=
  local socket_name=convtaux-desktop-$$-$RANDOM
  local home=(HOME="$desktop_work/home" XDG_CONFIG_HOME="$desktop_work/home/.config"
              XDG_DATA_HOME="$desktop_work/home/.local/share" XDG_CACHE_HOME="$desktop_work/home/.cache"
              XDG_RUNTIME_DIR="$desktop_work/runtime")
  case $name in
    weston)
      XDG_RUNTIME_DIR="$desktop_work/runtime" start_weston x11 || return 1
      desktop_pid=$weston_pid
      desktop_log=$weston_log
      desktop_socket=$desktop_work/runtime/$wayland_socket
      desktop_x11_window=$weston_x11_window
      return 0 ;;
    mutter)
      env -u WAYLAND_DISPLAY "${home[@]}" setsid dbus-run-session -- \
          mutter --nested --wayland --no-x11 --wayland-display="$socket_name" >"$desktop_log" 2>&1 &
      desktop_pid=$!
      desktop_socket=$desktop_work/runtime/$socket_name ;;
    kwin)
      mkdir -p "$desktop_work/bin"
      cp "$(command -v kwin_wayland)" "$desktop_work/bin/kwin_wayland"
      env -u WAYLAND_DISPLAY "${home[@]}" setsid dbus-run-session -- \
          "$desktop_work/bin/kwin_wayland" --x11-display "$DISPLAY" --socket "$socket_name" \
          --width 1024 --height 640 >"$desktop_log" 2>&1 &
      desktop_pid=$!
      desktop_socket=$desktop_work/runtime/$socket_name ;;
    sway)
      printf '%s\n' 'xwayland disable' 'bindsym Mod4+f fullscreen toggle' \
             'output * background #303030 solid_color' >"$desktop_work/sway.config"
      local as_user=()
      if [ "$(id -u)" = 0 ]; then
        chown -R 65534:65534 "$desktop_work/home" "$desktop_work/runtime"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
      fi
      env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" "${home[@]}" WLR_BACKENDS=x11 WLR_RENDERER=pixman \
          setsid "${as_user[@]}" sway --config "$desktop_work/sway.config" >"$desktop_log" 2>&1 &
      desktop_pid=$!
      desktop_socket=$desktop_work/runtime/wayland-1 ;;
    *) echo "start_desktop: unknown desktop $name" >&2; return 1 ;;
  esac
  for _ in $(seq 300); do
    if [ "$name" = sway ]; then
      desktop_socket=$(ls -d "$desktop_work"/runtime/wayland-[0-9] 2>/dev/null | head -n1)
    fi
    [ -n "$desktop_socket" ] && [ -S "$desktop_socket" ] && break
    kill -0 "$desktop_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$desktop_socket" ] || ! [ -S "$desktop_socket" ] || ! kill -0 "$desktop_pid" 2>/dev/null; then
    echo "$name did not start:" >&2
    tail -n 20 "$desktop_log" >&2
    return 1
  fi
  # The desktop's window: the one top-level window of this X server.
  for _ in $(seq 100); do
    desktop_x11_window=$(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1; exit }')
    [ -n "$desktop_x11_window" ] && break
    sleep 0.1
  done
  sleep 1  # the desktop's first frames
  return 0
}
stop_desktop() {
  [ -n "$desktop_pid" ] || return 0
  kill -- "-$desktop_pid" 2>/dev/null || kill "$desktop_pid" 2>/dev/null
  wait "$desktop_pid" 2>/dev/null
  desktop_pid=
}
