#!/usr/bin/env bash
# The explorer in a real terminal under a virtual X server, with real X mouse and key events:
# xterm as a VT340 (sixel) or kitty (its graphics protocol). A click zooms in by 2 centred on
# the point, and the picture on the window is then korvane-render's picture of the view
# printed at the end, pixel for pixel: every tile that replaced a part of the old picture
# landed where it belongs. The way out turns the mouse reports off.
#   explore_terminal_test.sh xterm|kitty KORVANE KORVANE_RENDER PTY_RELAY XWD_PICTURE_CHECK
set -u

emulator=$1
korvane=$(realpath "$2")
render=$(realpath "$3")
relay=$(realpath "$4")
check=$(realpath "$5")
for tool in Xvfb "$emulator" xwd xdotool; do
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

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
wait_until "the X server" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"

mkfifo "$work/keys"
# A 100 x 40 window in a colour of no palette, so that the picture stands out from it.
case "$emulator" in
xterm)
  launch=(xterm -ti vt340 -title korvane-explore -geometry 100x40+0+0 -bg '#123456' -fg white -e)
  image_start=$'\033Pq'
  ;;
kitty)
  # Drawn by the CPU: the virtual server has no graphics card. The padding is the border the
  # picture is found within.
  export LIBGL_ALWAYS_SOFTWARE=1
  launch=(kitty --config NONE --title korvane-explore -o background=#123456 -o foreground=white
    -o initial_window_width=100c -o initial_window_height=40c -o remember_window_size=no
    -o window_padding_width=3 -o enable_audio_bell=no)
  image_start=$'\033_Ga=T'
  ;;
*) fail "no such terminal: $emulator" ;;
esac
(cd "$work" && exec env -u TMUX -u COLORTERM -u KORVANE_GRAPHICS \
  "${launch[@]}" "$relay" "$work" "$korvane" --explore >/dev/null 2>&1) &
terminal=$!

# Each status line comes whole in the output; a whole picture's tells its points.
said() { grep -aq -- "$1" "$work/output" 2>/dev/null; }
grab() { xwd -silent -nobdrs -name korvane-explore >"$1" 2>/dev/null; }
# The window shows the same in two grabs a moment apart: the terminal has drawn what it got.
settled() { grab "$work/a.xwd" && sleep 0.3 && grab "$work/b.xwd" && cmp -s "$work/a.xwd" "$work/b.xwd"; }

wait_until "the first picture" said "zoom 1  limit 256  contour  [0-9]* points ("
said "$image_start" || fail "no $emulator image was sent"
window=$(xdotool search --name korvane-explore | head -n 1)
[ -n "$window" ] || fail "no $emulator window"
# The pointer over the picture's upper left; the focus follows it, so keys go there too.
xdotool mousemove --window "$window" 150 100 || fail "xdotool cannot move the pointer"
sleep 0.2
xdotool click 1
wait_until "the picture at zoom 2" said "zoom 2  limit 256  contour  [0-9]* points ("
wait_until "the picture in the window" settled
xdotool key q
wait_until "korvane to end" test -s "$work/status"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status"), not 0"

command=$(tr -d '\r' <"$work/output" | grep -ao 'korvane-render --center [^[:cntrl:]]*' | tail -n 1)
[ -n "$command" ] || fail "no korvane-render command was printed"
echo "$command"
# Centred on the click, up and to the left of plot 0's centre, -0.5 + 0i.
center=${command#korvane-render --center }
center=${center%% *}
awk -v re="${center%,*}" -v im="${center#*,}" 'BEGIN { exit !(re < -0.5 && im > 0) }' ||
  fail "the view is not centred up and left of the first: $center"
# shellcheck disable=SC2086 # the command is words
set -- ${command#korvane-render }
arguments=()
while [ $# -gt 0 ]; do
  if [ "$1" = --png ]; then
    arguments+=(--png "$work/rendered.png")
    shift
  else
    arguments+=("$1")
  fi
  shift
done
"$render" "${arguments[@]}" >/dev/null || fail "korvane-render refused: $command"
"$check" "$work/b.xwd" "$work/rendered.png" --exact >"$work/check" || fail "the window does not show korvane-render's picture"
cat "$work/check"
tail -c 400 "$work/output" | grep -q $'\033\[?1006l\033\[?1003l\033\[?1002l\033\[?1000l' ||
  fail "the way out does not turn the mouse reports off"
echo PASS
