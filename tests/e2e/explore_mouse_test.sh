#!/usr/bin/env bash
# The explorer in tmux with tmux's mouse mode on, the mouse coming from the terminal tmux's
# client runs in: a click zooms in by 2 centred on its cell, a right click zooms out, the
# wheel zooms about the pointer, and a drag draws a box over the cells it crossed and zooms to
# it; a wheel step over the keys shown takes them away and zooms nothing. Then j: the Julia
# set of the point under the pointer and back; the command w shows is the one printed at the
# end, and the saved picture is korvane-render's of it. The way out leaves the pane in no
# mouse mode.
#   explore_mouse_test.sh KORVANE KORVANE_RENDER PNG_SAME_PIXELS PTY_RELAY
. "$(dirname "$0")/tmux_driver.sh" "$1"
. "$(dirname "$0")/printed_command.sh"
render=$(realpath "$2")
same=$(realpath "$3")
relay=$(realpath "$4")

mouse_reported() { pane_is '#{mouse_sgr_flag}' 1 && pane_is '#{mouse_any_flag}' 1; }
# SGR reports of the client's terminal, at a column and row counted from 1.
press() { mouse "$(printf '\033[<%d;%d;%dM' "$1" "$2" "$3")"; }
release() { mouse "$(printf '\033[<%d;%d;%dm' "$1" "$2" "$3")"; }
# The screen with its colours, and the rows, counted from 1, where it differs from $work/before.
colours() { t capture-pane -p -e -t e2e; }
rows_changed() { diff <(nl -ba "$work/before") <(nl -ba "$work/now") | sed -n 's/^< *\([0-9]*\).*/\1/p' | xargs; }
# The screen has changed from $work/before and is the same in two looks a moment apart.
drawn_again() {
  colours >"$work/now"
  ! cmp -s "$work/before" "$work/now" && sleep 0.2 && colours | cmp -s - "$work/now"
}

cd "$work" || exit 1
launch_korvane --explore
wait_for_graphics
attach_mouse_client "$relay"
wait_until "the mouse reported" mouse_reported
wait_until "the first picture" whole
# 100 x 38 cells of 4 x 8 pixels, 3.2 wide: the pointer's cell lies so far from the middle.
while read -r what button column row expected; do
  press "$button" "$column" "$row"
  [ "$what" = wheel ] || release "$button" "$column" "$row"
  wait_for_status "$expected"
  wait_until "the picture after the $what" whole
  # tmux takes a press soon after a click for the second of a double click, and keeps it to
  # itself: a person's pause after each click, counted from when tmux has passed it on.
  [ "$what" = wheel ] || sleep 1
done <<'CASES'
click 0 30 10 -1.158 +0.61i  span 1.6  zoom 2  limit
right 2 50 20 -1.166 +0.594i  span 3.2  zoom 1  limit
wheel 64 20 20 -1.453 +0.5846i  span 2.26  zoom 1.41  limit
wheel 65 20 20 -1.166 +0.594i  span 3.2  zoom 1  limit
wheel 64 20 20 -1.453 +0.5846i  span 2.26  zoom 1.41  limit
CASES

# The keys shown; a wheel step takes them away, as a key would, and moves nothing it hid.
colours >"$work/before"
keys ?
wait_for_text "Keys (any key goes back to the picture)"
press 65 20 20
wait_until "the picture as it was" eval 'colours | cmp -s - "$work/before"'

# Held from the cell at 41, 11 to the one at 60, 20: the box's outline is drawn in those rows
# alone, and nothing is zoomed to until the button comes up.
colours >"$work/before"
press 0 41 11
press 32 50 15
press 32 60 20
wait_until "the box" drawn_again
[ "$(rows_changed)" = "11 12 13 14 15 16 17 18 19 20" ] || fail "the box is drawn in rows $(rows_changed), not 11 to 20"
release 0 60 20
wait_for_status "-1.453 +0.7662i  span 0.598  zoom 5.36 "
wait_until "the picture in the box" whole

# The pointer moved, no button, to the cell at 21, 6; j there and back, and there again. The
# first j is typed on the client, behind the move: sent to the pane, it could overtake it.
press 35 21 6
mouse j
wait_for_status "Julia -1.62982+0.928004i  0 +0i  span 4  zoom 1 "
keys j
wait_for_status "-1.453 +0.7662i  span 0.598  zoom 5.36 "
keys j
wait_for_status "Julia -1.62982+0.928004i  0 +0i  span 4  zoom 1 "
wait_until "the Julia set" whole
# w shows the command, its lines cut between words; any key goes back to the picture.
keys w
wait_for_text "korvane-render "
shown=$(visible | awk '/^korvane-render / { on = 1 } on && (/^$/ || /[^ -~]/) { exit } on' | xargs)
keys x
wait_until "the picture again" whole
keys s
wait_for_status "saved korvane-0001.png"
keys q
expect_exit 0
pane_is '#{mouse_any_flag}' 0 && pane_is '#{mouse_sgr_flag}' 0 && pane_is '#{mouse_button_flag}' 0 &&
  pane_is '#{mouse_standard_flag}' 0 || fail "the pane is still in a mouse mode"

command=$(everything | grep '^korvane-render ' | tail -n 1)
case "$command" in
"korvane-render --center 0,0 --span 4"*" --julia -1.6298"*",0.9280"*" --png korvane-view.png") ;;
*) fail "the command is not the Julia set's: $command" ;;
esac
[ "$shown" = "$command" ] || fail "w showed another command: $shown"
render_printed "$render" "$command" "$work/rendered.png" || fail "korvane-render refused: $command"
"$same" "$work/korvane-0001.png" "$work/rendered.png" || fail "the saved picture is not korvane-render's"
echo PASS
