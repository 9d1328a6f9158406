#!/usr/bin/env bash
# The explorer in tmux, in block symbols, driven by keys as a person types them: zoom in
# twice, pan, go back, another palette and fewer bands, save. The saved picture is korvane-render's picture of the command
# printed at the end, pixel for pixel; the terminal is given back as it was.
#   explore_keys_test.sh KORVANE KORVANE_RENDER PNG_SAME_PIXELS
. "$(dirname "$0")/tmux_driver.sh" "$1"
. "$(dirname "$0")/printed_command.sh"
render=$(realpath "$2")
same=$(realpath "$3")


cd "$work" || exit 1
launch_korvane --explore
wait_for_graphics
wait_until "the first picture" whole
status_says "-0.5 +0i  span 3.2  zoom 1  limit 256  contour  255 bands of ocean" ||
  fail "the first view is not plot 0's in 255 bands of ocean"

# The keys shown, and then the picture as it was: the key that leaves them does nothing else.
colours() { t capture-pane -p -e -t e2e; }
as_before() { colours | cmp -s - "$work/picture"; }
colours >"$work/picture"
keys ?
wait_for_text "Keys (any key goes back to the picture)"
keys +
wait_until "the picture as it was" as_before

# Keys that change one thing, and back (- is no key, the next word on the same view): the
# limit, the last preset and the next, the Julia set of the centre (no pointer is known), the
# complete scan, and the difference between the contour plot and the scan seen from either
# side, told in brief to fit the window's width.
while read -r key expected; do
  [ "$key" = - ] || keys "$key"
  wait_for_status "$expected"
done <<'CASES'
] zoom 1  limit 512  contour
[ zoom 1  limit 256  contour
P 0.095 +0.095i  span 0.0133  zoom 240  limit 1024  contour
p -0.5 +0i  span 3.2  zoom 1  limit 256  contour
j Julia -0.5+0i  0 +0i  span 4  zoom 1  limit 256  contour
j -0.5 +0i  span 3.2  zoom 1  limit 256  contour
d pixels differ
t limit 256  scan
- pixels differ
t limit 256  contour
- pixels differ
CASES
keys d
wait_until "the comparison gone" eval 'whole && ! status_says "differs"'

keys +
wait_for_status "zoom 2 "
wait_until "the picture at zoom 2" whole
keys +
wait_for_status "zoom 4 "
wait_until "the picture at zoom 4" whole
keys Left
wait_for_status "-0.6001 +0i"
keys BSpace
wait_for_status "-0.5 +0i  span 0.801  zoom 4"
wait_until "the picture again" whole
keys v v B
wait_for_status "128 bands of grey"
wait_until "the picture in grey" whole
keys s
wait_for_status "saved korvane-0001.png"
keys q
expect_exit 0

# The last words on the normal screen: the command that renders the view, its centre as it
# was after two zooms about it.
command=$(everything | grep '^korvane-render ' | tail -n 1)
[ -n "$command" ] || fail "no korvane-render command was printed"
case "$command" in
"korvane-render --center -0.5,0 --span 0.8"*" --max-iter 256 --bands 128 --palette grey --png korvane-view.png") ;;
*) fail "the command is not the last view's: $command" ;;
esac
render_printed "$render" "$command" "$work/rendered.png" || fail "korvane-render refused: $command"
"$same" "$work/korvane-0001.png" "$work/rendered.png" || fail "the saved picture is not korvane-render's"
ls "$work"/korvane-0001.png >/dev/null && [ ! -e "$work/korvane-0002.png" ] || fail "not one picture saved"
echo PASS
