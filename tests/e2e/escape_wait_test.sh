#!/usr/bin/env bash
# Space and Escape typed together at the wait after a contour plot: the space starts the
# interior fill, and the Escape, taken in with it, is the key at the wait after the fill,
# with no other byte behind it.
. "$(dirname "$0")/tmux_driver.sh" "$1"

start_korvane
keys Space
wait_for_graphics
wait_for_bell
keys Space Escape
expect_exit 0
expect_report "The plot was completed." "56154 points were calculated, of which 2996 were at max_iter."
echo PASS
