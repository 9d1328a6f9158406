#!/usr/bin/env bash
# A contour plot of plot 0 in a real terminal with pixels (xterm as a VT340, or kitty), under a
# virtual X server: the finished screen, grabbed from the X server, shows the raster in the
# palette's colours, pixel for pixel, and the hint on the row below it; at the end the image
# is closed before the normal screen comes back.
#   screenshot_test.sh xterm|kitty KORVANE KORVANE_RENDER PTY_RELAY XWD_PICTURE_CHECK
. "$(dirname "$0")/x11_driver.sh" "$1" "$4"
korvane=$(realpath "$2")
render=$(realpath "$3")
check=$(realpath "$5")

"$render" --plot 0 --png "$work/raster.png" >/dev/null || fail "korvane-render failed"
open_terminal "$korvane"

written() { grep -c "$1" "$work/output" 2>/dev/null; }
bells() { tr -cd '\a' <"$work/output" 2>/dev/null | wc -c; }
bells_are() { [ "$(bells)" -ge "$1" ]; }
# Sixel draws bands of 6 rows; kitty any height.
heights=()
[ "$emulator" = kitty ] && heights=(--any-height)
picture_matches() { grab "$work/shot.xwd" && "$check" "$work/shot.xwd" "$work/raster.png" "${heights[@]}" >"$work/check"; }

wait_until "the title page" grep -q "F10 to exit" "$work/output" 2>/dev/null
keys " "
wait_until "the end of the plot" bells_are 1
keys " "
wait_until "the end of the interior fill" bells_are 2
# The terminal draws what it was sent in its own time.
wait_until "the finished plot in the window" picture_matches
cat "$work/check"
said "$image_start" || fail "no $emulator image was sent"
for hint in "Press a key to fill the picture" "Press a key to end the run"; do
  [ "$(written "$hint")" -ge 1 ] || fail "the hint '$hint' was not sent"
done
grep -q "^text below the picture" "$work/check" || fail "no hint below the picture"
keys " "
expect_exit 0
# The last image is closed (sixel: CAN, ST; kitty: an unfinished command ended, the image
# deleted) before the normal screen comes back.
case "$emulator" in
xterm) closed=$'\030\033\\\\\\\033\[?25h\033\[?1049l' ;;
kitty) closed=$'\033\\\\\\\033_Ga=d,d=I,i=1,q=2\033\\\\\\\033\[?25h\033\[?1049l' ;;
esac
tail -c 400 "$work/output" | grep -q "$closed" || fail "the way out does not close the image"
echo PASS
