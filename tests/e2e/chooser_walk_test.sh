#!/usr/bin/env bash
# The plot chooser: both fields, wrapping, Ctrl+C as a plain key, Enter to start the plot,
# and F10 during the plot ending the program without a report.
. "$(dirname "$0")/tmux_driver.sh" "$1"

start_korvane
keys F1
wait_for_text "Change plot number, use right arrow to increase, left to decrease."
keys Right
wait_for_text "PLOT NUMBER 1,"
keys Left Left
wait_for_text "PLOT NUMBER 34, null plot, to test iter/sec calc rate"
on_screen "max_iter=1024" || fail "plot 34 does not show its own limit"
keys Down
wait_for_text "Change iterations, use right arrow to increase, left to decrease."
keys Right Right
wait_for_text "max_iter=4096"
# With the break key off, Ctrl+C is a key like any other: the chooser just shows its page again.
keys C-c Left
wait_for_text "max_iter=2048"
keys Up
wait_for_text "Change plot number, use right arrow to increase, left to decrease."
on_screen "max_iter=1024" || fail "selecting the plot number did not bring back the plot's own limit"

keys Enter
wait_for_graphics
keys F10
expect_exit 0
expect_no_report
echo PASS
