#!/usr/bin/env bash
# A contour plot of plot 0 in a sixel terminal (xterm as a VT340, under a virtual X server):
# the finished screen, grabbed from the X server, shows the raster in the palette's colours,
# pixel for pixel, and the hint on the row below it; at the end the image data is closed
# before the normal screen comes back.
#   sixel_screenshot_test.sh KORVANE KORVANE_RENDER PTY_RELAY XWD_PICTURE_CHECK
set -u

korvane=$(realpath "$1")
render=$(realpath "$2")
relay=$(realpath "$3")
check=$(realpath "$4")
for tool in Xvfb xterm xwd; do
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

# Polls until the command succeeds; 30 seconds at most.
wait_until() {
  local what=$1
  shift
  local tries=300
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
"$render" --plot 0 --png "$work/raster.png" >/dev/null || fail "korvane-render failed"
# A 100 x 40 window in a colour of no palette, so that the picture stands out from it.
env -u TMUX -u COLORTERM -u KORVANE_GRAPHICS \
  xterm -ti vt340 -title korvane-sixel -geometry 100x40+0+0 -bg '#123456' -fg white \
  -e "$relay" "$work" "$korvane" >/dev/null 2>&1 &
terminal=$!

written() { grep -c "$1" "$work/output" 2>/dev/null; }
bells() { tr -cd '\a' <"$work/output" 2>/dev/null | wc -c; }
bells_are() { [ "$(bells)" -ge "$1" ]; }
keys() { printf '%s' "$1" >"$work/keys"; }
grab() { xwd -silent -nobdrs -name korvane-sixel >"$work/shot.xwd" 2>/dev/null; }
picture_matches() { grab && "$check" "$work/shot.xwd" "$work/raster.png" >"$work/check"; }

wait_until "the title page" grep -q "F10 to exit" "$work/output" 2>/dev/null
keys " "
wait_until "the end of the plot" bells_are 1
keys " "
wait_until "the end of the interior fill" bells_are 2
# The terminal draws what it was sent in its own time.
wait_until "the finished plot in the window" picture_matches
cat "$work/check"
[ "$(written $'\033Pq')" -ge 1 ] || fail "no sixel image was sent"
for hint in "Press a key to fill the picture" "Press a key to end the run"; do
  [ "$(written "$hint")" -ge 1 ] || fail "the hint '$hint' was not sent"
done
grep -q "^text below the picture" "$work/check" || fail "no hint below the picture"

keys " "
wait_until "korvane to end" test -s "$work/status"
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status"), not 0"
# The last image is closed (CAN, ST) before the normal screen comes back.
tail -c 400 "$work/output" | grep -q $'\030\033\\\\\\\033\[?25h\033\[?1049l' || fail "the way out does not close the image"
echo PASS
