#!/usr/bin/env bash
# A whole contour plot of plot 0 on the alternate screen, then its report on the normal screen.
. "$(dirname "$0")/tmux_driver.sh" "$1"

start_korvane
keys Space
wait_for_graphics
wait_for_bell
# One key starts the interior fill, the next ends the program with the report.
keys Space
keys Space
expect_exit 0
# The counts of plot 0 as the independent sample gives them.
expect_report "The plot was completed." \
  "PLOT NUMBER 0, standard, full view basic plot" \
  "max_iter=256,  log switch is OFF" \
  "56154 points were calculated, of which 2996 were at max_iter."
visible | grep -qF "points were calculated" || fail "the report is not on the screen"
echo PASS
