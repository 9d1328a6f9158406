#!/usr/bin/env bash
# Shared by the tests in a real terminal emulator: a virtual X server, and the emulator (xterm
# as a VT340 for sixel, or kitty for its graphics protocol) in a 100 x 40 window titled
# korvane-e2e, running a program through pty_relay, so that the test types keys into
# $work/keys, reads what the program wrote in $work/output and its exit status in
# $work/status, and grabs the window from the X server. Source it with the emulator's name
# as $1 and the path of pty_relay as $2; then call open_terminal with the program.
set -u

emulator=$1
relay=$(realpath "$2")
case "$emulator" in
xterm) image_start=$'\033Pq' ;;  # a sixel image
kitty) image_start=$'\033_Ga=T' ;;  # an image sent whole and shown
*)
  echo "FAIL: no such terminal: $emulator"
  exit 1
  ;;
esac
for tool in Xvfb "$emulator" xwd; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
server=
terminal=
cleanup() {
  [ -n "$terminal" ] && kill "$terminal" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -f "$work/check" ] && cat "$work/check"
  exit 1
}

# Polls until the command succeeds; 60 seconds at most, for a loaded machine.
wait_until() {
  local what=$1
  shift
  local tries=600
  until "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# The window's size in pixels is the font's, whatever fonts the machine has: 100 x 40 cells of
# 10 x 21 pixels (kitty at 13 points with DejaVu Sans Mono) are already taller than a 1024 x 768
# screen, and a window cut off by the screen's edge shows only part of the picture. The screen
# is large enough for cells of 40 x 100 pixels, and costs only its memory.
Xvfb -displayfd 3 -screen 0 4096x4096x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
wait_until "the X server" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
mkfifo "$work/keys"

# The window's background is a colour of no palette, so that the picture stands out from it,
# and a border of it surrounds the cells, where the picture check finds it.
open_terminal() {
  local launch
  case "$emulator" in
  xterm) launch=(xterm -ti vt340 -title korvane-e2e -geometry 100x40+0+0 -bg '#123456' -fg white -e) ;;
  kitty)
    # Drawn by the CPU: the virtual server has no graphics card.
    export LIBGL_ALWAYS_SOFTWARE=1
    # The program starts a second after the window, so that a kitty still setting itself up on
    # a loaded machine answers the program's questions in time.
    launch=(kitty --config NONE --title korvane-e2e -o background=#123456 -o foreground=white
      -o initial_window_width=100c -o initial_window_height=40c -o remember_window_size=no
      -o window_padding_width=3 -o enable_audio_bell=no sh -c 'sleep 1; exec "$@"' sh)
    ;;
  esac
  (cd "$work" && exec env -u TMUX -u COLORTERM -u KORVANE_GRAPHICS \
    "${launch[@]}" "$relay" "$work" "$@" >/dev/null 2>"$work/terminal.err") &
  terminal=$!
  # A terminal that cannot open a window here (kitty needs OpenGL) never starts the program.
  wait_until "the terminal to start the program" started_or_gone
  if [ ! -e "$work/output" ]; then
    echo "SKIP: $emulator could not open a window here:"
    head -n 5 "$work/terminal.err"
    exit 77
  fi
}
started_or_gone() { [ -e "$work/output" ] || ! kill -0 "$terminal" 2>/dev/null; }

keys() { printf '%s' "$1" >"$work/keys"; }
said() { grep -aq -- "$1" "$work/output" 2>/dev/null; }
grab() { xwd -silent -nobdrs -name korvane-e2e >"$1" 2>/dev/null; }
# The program's end, with the exit status given.
expect_exit() {
  wait_until "the program to end" test -s "$work/status"
  [ "$(cat "$work/status")" = "$1" ] || fail "exit status $(cat "$work/status"), not $1"
}
