# Sourced by the scripts that need a Wayland compositor:
#   source scripts/weston.sh; start_weston headless      # no display, no input
#   source scripts/xvfb.sh; start_xvfb; DISPLAY=:$display_number start_weston x11
# starts weston from Debian (package weston) with its desktop shell, on a
# socket of its own in XDG_RUNTIME_DIR (which must be set, a 0700 folder),
# and sets wayland_socket (for WAYLAND_DISPLAY), weston_pid (the caller kills
# it) and weston_log.  "x11" runs weston as a 1024x768 window of the X server
# in DISPLAY, so that xdotool can give it real key and mouse events; weston's
# X window is then weston_x11_window.  The keyboard bindings of its desktop
# shell apply (Super+Shift+M maximises the focused window, Super+Shift+F makes
# it full screen).
start_weston() {
  local backend=${1:-headless}
  : "${XDG_RUNTIME_DIR:?start_weston needs XDG_RUNTIME_DIR}"
  wayland_socket=convtaux-test-$$-$RANDOM
  weston_log=$(mktemp)
  local options=(--idle-time=0 --socket="$wayland_socket" --log="$weston_log")
  case $backend in
    headless) options+=(--backend=headless-backend.so) ;;
    x11) options+=(--backend=x11-backend.so --width=1024 --height=768) ;;
    *) echo "start_weston: unknown backend $backend" >&2; return 1 ;;
  esac
  env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET weston "${options[@]}" >/dev/null 2>&1 &
  weston_pid=$!
  # The desktop shell is the last thing weston starts; windows mapped before
  # it is up are not placed.
  for _ in $(seq 200); do
    if [ -S "$XDG_RUNTIME_DIR/$wayland_socket" ] && grep -q 'launching.*weston-desktop-shell' "$weston_log"; then
      break
    fi
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.05
  done
  if ! [ -S "$XDG_RUNTIME_DIR/$wayland_socket" ] || ! kill -0 "$weston_pid" 2>/dev/null; then
    echo "weston did not start:" >&2
    cat "$weston_log" >&2
    return 1
  fi
  weston_x11_window=
  if [ "$backend" = x11 ]; then
    for _ in $(seq 100); do
      weston_x11_window=$(xdotool search --class '^weston' 2>/dev/null | head -n1)
      [ -n "$weston_x11_window" ] && break
      sleep 0.05
    done
  fi
  sleep 0.5  # the shell's panel and background
  return 0
}
