# Sourced by the scripts that need a real X server:
#   source scripts/xvfb.sh; start_xvfb 97
# starts Xvfb on the first free display from the given number on, waits for
# its socket, and sets display_number and xvfb_pid (the caller kills it).
start_xvfb() {
  display_number=$1
  while [ -e /tmp/.X11-unix/X$display_number ] || [ -e /tmp/.X$display_number-lock ]; do
    display_number=$((display_number + 1))
  done
  Xvfb :$display_number -screen 0 1024x640x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -e /tmp/.X11-unix/X$display_number ] && return 0
    sleep 0.05
  done
  echo "Xvfb did not start on :$display_number" >&2
  return 1
}
