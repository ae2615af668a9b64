#!/usr/bin/env bash
# The real program under a real Wayland compositor (weston from Debian, its
# x11 backend inside Xvfb so that xdotool gives it real key and mouse
# events), and the desktop's view of who the window is:
#  - the window identifies itself: Wayland app id org.convtaux.Convtaux, X11
#    class equal to StartupWMClass of the .desktop file, whose name is the
#    app id;
#  - it tells the compositor its size is fixed (minimum = maximum) and sets
#    the whole title;
#  - weston's own bindings ask it to go maximised (Super+Shift+M) and full
#    screen (Super+Shift+F): the program lives, asks to be normal again,
#    never commits a frame bigger than its own, and keeps its size on the
#    screen (the same count of its blue pixels before and after);
#  - the close button of its title strip closes it;
#  - on X11 (Xvfb), its class is the StartupWMClass of the .desktop file.
#   wayland_window_test.sh CONVTAUX DESKTOP_FILE XVFB_SCRIPT WESTON_SCRIPT
set -u
program=$1
desktop_file=$2
source "$3"
source "$4"
work=$(mktemp -d)
app_pid=
xvfb_pid=
weston_pid=
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
checks=0
check() {  # check DESCRIPTION COMMAND...: one check, failed when COMMAND fails
  local what=$1; shift
  checks=$((checks + 1))
  "$@" || { echo "FAIL: $what"; failures=$((failures + 1)); }
}
title="Programme de conversion rapide pour l'EURO Win 95 V2.0"
app_id=$(basename "$desktop_file" .desktop)

start_xvfb || exit 1
export DISPLAY=:$display_number
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
run_program() {  # run_program PLATFORM [VAR=VALUE...]: the program in the background
  local platform=$1; shift
  env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$work/config" \
      QT_QPA_PLATFORM="$platform" "$@" "$program" >"$work/out" 2>"$work/err" &
  app_pid=$!
}
stop_program() {
  kill -9 "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  app_pid=
}

# --- Wayland.
start_weston x11 || exit 1
protocol=$work/err
# The window is up once the activation has set its final title.
start_on_wayland() {
  run_program wayland WAYLAND_DISPLAY="$wayland_socket" WAYLAND_DEBUG=client
  for _ in $(seq 200); do
    grep -qF "set_title(\"$title\")" "$protocol" 2>/dev/null && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
}
start_on_wayland
check "the window sets its whole title" grep -qF "set_title(\"$title\")" "$protocol"
check "the Wayland app id is $app_id" grep -qF "set_app_id(\"$app_id\")" "$protocol"
sizes=$(grep -oE 'xdg_toplevel@[0-9]+\.set_(min|max)_size\([0-9]+, [0-9]+\)' "$protocol" | tail -n2)
min=$(echo "$sizes" | sed -n 's/.*set_min_size(\(.*\))/\1/p')
max=$(echo "$sizes" | sed -n 's/.*set_max_size(\(.*\))/\1/p')
check "the compositor is told the size is fixed (min $min, max $max)" test -n "$min" -a "$min" = "$max" -a "$min" != "0, 0"

blue_pixels() {  # how many pixels of the screen show the window's blue
  import -window root "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -fill black +opaque 'rgb(0,0,255)' -fill white -opaque 'rgb(0,0,255)' \
          -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}
sleep 0.5
before=$(blue_pixels)
check "the window is drawn ($before blue pixels)" test "${before:-0}" -gt 50000

# Weston's keyboard bindings act on the focused window: the program's.  A
# click in the window's blue client area gives it the keyboard where weston
# has not (yet) done so; a key the bindings do not take (Shift alone) shows
# whether weston passes keys to its clients at all.
middle_of_window() {  # the screen position of the middle of the blue client area
  convert "$work/shot.png" -fill black +opaque 'rgb(0,0,255)' -trim -format '%w %h %X %Y' info: 2>/dev/null \
    | awk '{ sub(/^\+/, "", $3); sub(/^\+/, "", $4); printf "%d %d\n", $3 + $1 / 2, $4 + $2 / 2 }'
}
keyboard_entered() { grep -aqE 'wl_keyboard@[0-9]+\.enter\(' "$protocol"; }
read -r middle_x middle_y <<<"$(middle_of_window)"
give_keyboard() {
  keyboard_entered && return 0
  xdotool mousemove "$middle_x" "$middle_y" click 1
  for _ in $(seq 50); do keyboard_entered && return 0; sleep 0.1; done
  return 1
}
keys_reach_window() {
  local mark=$(($(wc -l <"$protocol") + 1))
  xdotool windowfocus --sync "$weston_x11_window" 2>/dev/null
  xdotool key shift
  for _ in $(seq 30); do
    tail -n +"$mark" "$protocol" | grep -aqE 'wl_keyboard@[0-9]+\.key\(' && return 0
    sleep 0.1
  done
  return 1
}
for binding in super+shift+m super+shift+f super+shift+m; do
  configures=$(grep -c 'xdg_toplevel@[0-9]*\.configure(' "$protocol")
  # Settled: the compositor has asked for the large state and the last
  # state it gave is normal.  On a loaded machine weston may miss the first
  # key events after the window shows, or answer the focus first with a
  # configure of its own: the keys go again (a few times at most) while no
  # configure since them has asked for a large state.
  answered=
  for attempt in 1 2 3 4; do
    give_keyboard
    xdotool windowfocus --sync "$weston_x11_window" 2>/dev/null
    xdotool key --delay 50 "$binding"
    for _ in $(seq 40); do
      sleep 0.1
      kill -0 "$app_pid" 2>/dev/null || break 2
      if grep 'xdg_toplevel@[0-9]*\.configure(' "$protocol" | tail -n +$((configures + 1)) | grep -q 'array\[8\]'; then
        answered=yes
        break
      fi
    done
    [ -n "$answered" ] && break
  done
  if [ -z "$answered" ] && kill -0 "$app_pid" 2>/dev/null && ! keys_reach_window; then
    # Now and then weston's x11 backend passes no key at all to its clients:
    # its bindings never ran, which says nothing of the program.
    echo "NOTE: weston passed no key to the window (keyboard focus: $(keyboard_entered && echo yes || echo no)); $binding was not tried"
    continue
  fi
  for _ in $(seq 40); do
    grep 'xdg_toplevel@[0-9]*\.configure(' "$protocol" | tail -n1 | grep -q 'array\[8\]' || break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  sleep 0.5  # the frame drawn after it
  check "$binding: the program lives" kill -0 "$app_pid"
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/err" | grep -v '^\[' | tail -n5; break; }
  # The request reached the program: a configure with two states (activated
  # and maximised or full screen), and the program asked to be normal again.
  asked=$(tail -n +1 "$protocol" | grep 'xdg_toplevel@[0-9]*\.configure(' | tail -n +$((configures + 1)) \
          | grep -c 'array\[8\]')
  check "$binding: the compositor asked for the large state" test "$asked" -ge 1
  check "$binding: the program asked to be normal again" \
    grep -qE "xdg_toplevel@[0-9]+\.unset_(maximized|fullscreen)\(\)" "$protocol"
  last=$(grep 'xdg_toplevel@[0-9]*\.configure(' "$protocol" | tail -n1)
  check "$binding: the last state is normal ($last)" bash -c '! grep -q "array\[8\]" <<<"$1"' _ "$last"
  after=$(blue_pixels)
  check "$binding: the window keeps its size ($before blue pixels before, $after after)" test "$after" = "$before"
done
too_big=$(grep -oE 'create_buffer\(new id wl_buffer@[0-9]+, [0-9]+, [0-9]+, [0-9]+' "$protocol" \
          | awk -F', ' -v max="$max" 'BEGIN { split(max, m, ", ") } $3 > m[1] + 8 || $4 > m[2] + 8' | head -n1)
check "no frame bigger than the window was drawn ($too_big)" test -z "$too_big"

# The close button at the right end of the title strip: the program ends
# (nothing was changed, so nothing is asked).  A fresh window: after the
# states above, weston sometimes takes the window off its screen a little
# later.  Where the window sits comes from weston itself: the pointer is put
# in the middle of the window's blue client area, and the surface position
# weston reports for it gives the surface's origin on the screen (a
# screenshot taken while a loaded machine is still drawing the strip does
# not).  The button is 20 pixels square, 2 pixels in from the strip's right
# end, inside the 1-pixel border: its middle is 13 pixels in from the
# surface's top right corner.
stop_program
start_on_wayland
sleep 0.5
blue_pixels >/dev/null
pointer_at() {  # the surface position of the last pointer event since line $1 of the protocol
  tail -n +"$1" "$protocol" | grep -aoE 'wl_pointer@[0-9]+\.(enter\([0-9]+, wl_surface@[0-9]+|motion\([0-9]+), [0-9.]+, [0-9.]+' \
    | tail -n1 | awk -F', ' '{ printf "%d %d\n", $(NF-1), $NF }'
}
if kill -0 "$app_pid" 2>/dev/null; then
  box=$(convert "$work/shot.png" -fill black +opaque 'rgb(0,0,255)' -trim -format '%w %h %X %Y' info: 2>/dev/null)
  read -r w h x y <<<"$box"
  middle_x=$((${x#+} + w / 2)) middle_y=$((${y#+} + h / 2))
  geometry=$(grep -aoE 'xdg_surface@[0-9]+\.set_window_geometry\(0, 0, [0-9]+, [0-9]+' "$protocol" | tail -n1)
  width=$(echo "$geometry" | awk -F', ' '{ print $3 }')
  # The pointer comes from elsewhere, then into the window.
  xdotool mousemove 5 5
  sleep 0.1
  mark=$(($(wc -l <"$protocol") + 1))
  xdotool mousemove "$middle_x" "$middle_y"
  at=
  for _ in $(seq 100); do
    at=$(pointer_at "$mark")
    [ -n "$at" ] && break
    sleep 0.05
  done
  if [ -n "$at" ] && [ -n "$width" ]; then
    read -r surface_x surface_y <<<"$at"
    origin_x=$((middle_x - surface_x)) origin_y=$((middle_y - surface_y))
    xdotool mousemove $((origin_x + width - 13)) $((origin_y + 13))
    sleep 0.3
    xdotool click 1
  fi
  for _ in $(seq 200); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$app_pid" 2>/dev/null && ! grep -qaE 'wl_pointer@[0-9]+\.button\(' "$protocol"; then
    # Now and then weston's x11 backend passes no pointer event, or no
    # press, to its clients (its own cursor stays in the corner): the button
    # was never pressed, which says nothing of the program.
    echo "NOTE: weston passed no pointer press to the window; its close button was not tried"
  elif kill -0 "$app_pid" 2>/dev/null; then
    check "the close button of the title strip closes the program" false
    echo "blue box $box, surface width ${width:-?}, pointer at ${at:-?} from the middle; pointer events:"
    grep -aE 'wl_pointer@[0-9]+\.(enter|motion|button|leave)\(' "$protocol" | tail -n 8
    grep -aqE 'xdg_toplevel@[0-9]+\.destroy\(' "$protocol" && echo "(the window was closed; the process did not end)"
  else
    wait "$app_pid" 2>/dev/null
    app_pid=
  fi
fi

# --- X11 (after weston: an X client before it leaves weston deaf to keys):
# the class the desktop file names.
run_program xcb
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^Programme de conversion rapide' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  sleep 0.05
done
wm_class=$(xprop -id "${window:-0}" WM_CLASS 2>/dev/null | sed -E 's/.*= *"[^"]*", *"([^"]*)".*/\1/')
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_file")
check "X11 class ($wm_class) is the desktop file's StartupWMClass ($startup_class)" \
  test -n "$wm_class" -a "$wm_class" = "$startup_class"
stop_program

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
