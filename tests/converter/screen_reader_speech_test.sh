#!/usr/bin/env bash
# The real program with the orca screen reader running, as a blind user meets
# it: orca starts first on a session bus of its own (dbus-run-session, which
# starts the accessibility bus and its registry on demand), then the program;
# real key events tab through the window (screen_reader_speech.py) and what
# orca said is compared with the fields' texts.  Orca speaks through
# speech-dispatcher, whose generic module writes each text to a file instead
# of a sound card (ALSA's null device); that output loses texts when orca
# interrupts itself, so what orca said is read from its debug output, which
# logs every text it speaks.  Orca writes that output through a buffer unless
# it goes to a terminal: it runs under script(1), whose terminal passes each
# line on at once.
#   screen_reader_speech_test.sh CONVTAUX XVFB_SCRIPT x11
#   screen_reader_speech_test.sh CONVTAUX XVFB_SCRIPT wayland WESTON_SCRIPT
# x11: the program on Xvfb.  wayland: the program under weston, itself a
# window of Xvfb that gets the keys; orca stays on X, as on a desktop with
# Xwayland.
set -u
if [ -z "${CONVTAUX_IN_SESSION:-}" ]; then
  CONVTAUX_IN_SESSION=1 exec dbus-run-session -- bash "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
fi
program=$1
source "$2"
platform=$3
here=$(dirname "$0")
work=$(mktemp -d)
app_pid=
orca_pid=
speech_pid=
weston_pid=
xvfb_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  # orca (script's one child) first, and until it is gone: a later orca of
  # the same user refuses to start while it is there.
  if [ -n "$orca_pid" ]; then
    local reader
    reader=$(pgrep -P "$orca_pid")
    [ -n "$reader" ] && kill -9 "$reader" 2>/dev/null
    wait "$orca_pid" 2>/dev/null
    for _ in $(seq 100); do
      [ -n "$reader" ] && kill -0 "$reader" 2>/dev/null || break
      sleep 0.1
    done
  fi
  [ -n "$speech_pid" ] && kill "$speech_pid" 2>/dev/null && wait "$speech_pid" 2>/dev/null
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${CONVTAUX_KEEP_WORK:-}" ] && cp -r "$work" "$CONVTAUX_KEEP_WORK"
  rm -rf "$work"
}
trap cleanup EXIT
# waits_for FILE PATTERN: true once FILE has a line matching PATTERN (60 s at most).
waits_for() {
  for _ in $(seq 600); do
    grep -aqE "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

start_xvfb || exit 1
export DISPLAY=:$display_number
mkdir -p "$work/config/speech-dispatcher/modules" "$work/data" "$work/runtime/speech-dispatcher" \
         "$work/orca" "$work/home"
chmod 700 "$work/runtime"
# Every setting (orca's, speech-dispatcher's, ALSA's) stays in the test's folders.
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
printf 'pcm.!default { type null }\nctl.!default { type null }\n' >"$HOME/.asoundrc"
cat >"$work/config/speech-dispatcher/speechd.conf" <<'CONF'
AddModule "recorder" "sd_generic" "recorder.conf"
DefaultModule recorder
AudioOutputMethod "alsa"
CONF
# $DATA is the text to speak, already quoted for the shell by the module.
cat >"$work/config/speech-dispatcher/modules/recorder.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >> $work/spoken"
GenericLanguage "fr" "fr" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "fr" "MALE1" "fr"
AddVoice "en" "MALE1" "en"
CONF
speech-dispatcher --run-single --timeout 0 --communication-method unix_socket \
    --socket-path "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" >/dev/null 2>&1 &
speech_pid=$!

app_env=(QT_QPA_PLATFORM=xcb)
if [ "$platform" = wayland ]; then
  source "$4"
  start_weston x11 || exit 1
  app_env=(QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$wayland_socket")
fi

# One orca per user: it refuses to start while another runs (and its
# --replace would end the others, so it is never used).  Wait for any other.
for _ in $(seq 300); do
  pgrep -u "$(id -u)" -x orca >/dev/null || break
  sleep 1
done
said=$work/orca.log
script -qfec "orca -u '$work/orca' --debug-file=/dev/stdout" "$said" >/dev/null 2>&1 &
orca_pid=$!
waits_for "$said" "SPEECH OUTPUT: 'Screen reader on" || { echo "FAIL: orca did not start"; tail "$said"; exit 1; }

env "${app_env[@]}" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/out" 2>&1 &
app_pid=$!
if [ "$platform" = wayland ]; then
  target=$weston_x11_window
else
  target=
  for _ in $(seq 200); do
    target=$(xdotool search --onlyvisible --name '^Programme de conversion rapide' 2>/dev/null | head -n1)
    [ -n "$target" ] && break
    sleep 0.05
  done
fi
[ -n "$target" ] || { echo "FAIL: no window to type in"; exit 1; }
xdotool windowfocus "$target" 2>/dev/null

/usr/bin/python3 "$here/screen_reader_speech.py" "$said" "$target"
status=$?
kill -0 "$app_pid" 2>/dev/null || { echo "FAIL: the program ended: $(cat "$work/out")"; status=1; }
[ "$status" -eq 0 ] && echo "orca checks passed ($platform)"
exit "$status"
