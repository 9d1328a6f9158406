#!/usr/bin/env bash
# SIGTERM in the middle of a long complete scan: the terminal is given back and the program
# ends as the signal ends it.
. "$(dirname "$0")/tmux_driver.sh" "$1"

start_korvane
# Plot 34 lies wholly inside the set; at the highest limit its scan takes minutes.
keys F1 Left Down Right Right Right Right Right Right Right
wait_for_text "max_iter=131072"
keys P
wait_for_graphics
kill -TERM "$(korvane_pid)"
expect_exit 143
expect_no_report
echo PASS
