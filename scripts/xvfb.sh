# Sourced by the scripts that need a real X server:
#   source scripts/xvfb.sh; start_xvfb
# starts Xvfb on a display it picks itself (-displayfd: the server takes the
# first free number and writes it once it accepts connections), and sets
# display_number and xvfb_pid (the caller kills it).  Waiting for the socket
# file is not enough: it appears before the server listens on it.  -noreset:
# without it the server resets when its last client leaves (the readiness
# check below is one), and a client connecting during the reset is refused.
start_xvfb() {
  local ready
  ready=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x640x24 -nolisten tcp -noreset 3>"$ready" 2>"$ready.log" &
  xvfb_pid=$!
  display_number=
  for _ in $(seq 200); do
    if grep -qx '[0-9][0-9]*' "$ready" 2>/dev/null; then
      display_number=$(head -n1 "$ready")
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$display_number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$ready.log" >&2
    rm -f "$ready" "$ready.log"
    return 1
  fi
  rm -f "$ready" "$ready.log"
  # One round trip proves the server answers before any client is started.
  for _ in $(seq 100); do
    xdpyinfo -display ":$display_number" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "Xvfb on :$display_number does not answer" >&2
  return 1
}
