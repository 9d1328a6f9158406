#!/usr/bin/env bash
# Bursts of random bytes and escape sequences that are no key of ours, typed into the
# terminal on the title page, in the chooser and during a complete scan: the program goes on,
# reads none of them as F10, and ends normally.
. "$(dirname "$0")/tmux_driver.sh" "$1"
. "$(dirname "$0")/robust_driver.sh"

seed=${KORVANE_BURST_SEED:-1}
echo "bursts of seed $seed, made by: perl $bursts burst PHASE $seed"
perl "$bursts" burst title "$seed" >"$work/title"
perl "$bursts" burst chooser "$seed" >"$work/chooser"
perl "$bursts" burst plot "$seed" >"$work/plot"

echo "--- on the title page"
# Its first key starts a contour plot, the next stops it, two more pass the waits (the
# Ctrl+G's are there in case the burst ends inside an unfinished sequence).
start_korvane_in_shell
type_bytes "$work/title"
keys C-g C-g C-g C-g C-g
expect_exit 0
expect_report_of 0

echo "--- in the chooser"
# Every key is read and none leaves the chooser: the arrow after the burst still changes
# the plot there.
start_korvane_in_shell
keys F1
wait_for_text "Change plot number, use right arrow to increase, left to decrease."
type_bytes "$work/chooser"
keys Right
wait_for_text "PLOT NUMBER 1,"
on_screen "Press P to start complete plot, or ALT-P for complete and logged." || fail "the chooser has gone"
pane_is '#{alternate_on}' 0 || fail "a plot has started"
keys Enter C-g C-g C-g
expect_exit 0
expect_report_of 1

echo "--- during a complete scan"
# Plot 34 at 2048 (more on more cores) takes seconds and tests for a key 600 times at an even
# pace: the burst arrives near its start, and each key of it is read and thrown away.
start_korvane_in_shell
doublings=$(scan_doublings 1)
limit=$((1024 << doublings))
keys F1 Left Down $(printf 'Right %.0s' $(seq "$doublings"))
wait_for_text "max_iter=$limit"
keys P
wait_for_graphics
type_bytes "$work/plot"
pane_is '#{window_bell_flag}' 0 || fail "the scan ended before the burst was typed: it must take longer"
wait_until "the end of the scan" bell_or_end
ended && fail "the burst ended the scan"
# The burst is used up: the wait after the scan is still waiting for a key of its own.
sleep 0.3
ended && fail "the wait after the scan took a key of the burst"
keys Space
expect_exit 0
expect_report "The plot was completed." "max_iter=$limit," \
  "307200 points were calculated, of which 307200 were at max_iter."
echo PASS
