#!/usr/bin/env bash
# The explorer in a real terminal under a virtual X server, with real X mouse and key events:
# xterm as a VT340 (sixel) or kitty (its graphics protocol). A click zooms in by 2 centred on
# the point, and the picture on the window is then korvane-render's picture of the view
# printed at the end, pixel for pixel: every tile that replaced a part of the old picture
# landed where it belongs. The way out turns the mouse reports off.
#   explore_terminal_test.sh xterm|kitty KORVANE KORVANE_RENDER PTY_RELAY XWD_PICTURE_CHECK
. "$(dirname "$0")/x11_driver.sh" "$1" "$4"
. "$(dirname "$0")/printed_command.sh"
korvane=$(realpath "$2")
render=$(realpath "$3")
check=$(realpath "$5")
if ! command -v xdotool >/dev/null 2>&1; then
  echo "SKIP: xdotool is not installed"
  exit 77
fi

open_terminal "$korvane" --explore

# The window shows the same in two grabs a moment apart: the terminal has drawn what it got.
settled() { grab "$work/a.xwd" && sleep 0.3 && grab "$work/b.xwd" && cmp -s "$work/a.xwd" "$work/b.xwd"; }

# Each status line comes whole in the output; a whole picture's tells its points. It opens in
# 255 bands of ocean; four v and four B give the 16 colours, which the window's pixels are
# checked in, and leave the bands unsaid.
wait_until "the first picture" said "zoom 1  limit 256  contour  255 bands of ocean  [0-9]* points ("
wait_until "a $emulator image" said "$image_start"
window=$(xdotool search --name korvane-e2e | head -n 1)
[ -n "$window" ] || fail "no $emulator window"
# The pointer over the picture's upper left; the focus follows it, so keys go there too.
xdotool mousemove --window "$window" 150 100 || fail "xdotool cannot move the pointer"
sleep 0.2
xdotool key v v v v B B B B
wait_until "the picture in the 16 colours" said "zoom 1  limit 256  contour  [0-9]* points ("
xdotool click 1
wait_until "the picture at zoom 2" said "zoom 2  limit 256  contour  [0-9]* points ("
wait_until "the picture in the window" settled
xdotool key q
expect_exit 0

command=$(tr -d '\r' <"$work/output" | grep -ao 'korvane-render --center [^[:cntrl:]]*' | tail -n 1)
[ -n "$command" ] || fail "no korvane-render command was printed"
echo "$command"
# Centred on the click, up and to the left of plot 0's centre, -0.5 + 0i.
center=${command#korvane-render --center }
center=${center%% *}
awk -v re="${center%,*}" -v im="${center#*,}" 'BEGIN { exit !(re < -0.5 && im > 0) }' ||
  fail "the view is not centred up and left of the first: $center"
render_printed "$render" "$command" "$work/rendered.png" || fail "korvane-render refused: $command"
"$check" "$work/b.xwd" "$work/rendered.png" --exact >"$work/check" || fail "the window does not show korvane-render's picture"
cat "$work/check"
tail -c 400 "$work/output" | grep -q $'\033\[?1006l\033\[?1003l\033\[?1002l\033\[?1000l' ||
  fail "the way out does not turn the mouse reports off"
echo PASS
