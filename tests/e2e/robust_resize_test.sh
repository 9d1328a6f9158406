#!/usr/bin/env bash
# The window resized while a complete scan runs, and at the wait after it: the picture is
# drawn anew to fit each size, a window too small shows a notice, and the scan runs to its
# end and is reported.
. "$(dirname "$0")/tmux_driver.sh" "$1"
. "$(dirname "$0")/robust_driver.sh"

resize() { t resize-window -t e2e -x "$1" -y "$2"; }

start_korvane
# Plot 34 at 4096 on one core, more on more: seconds of scanning.
doublings=$(scan_doublings 2)
limit=$((1024 << doublings))
keys F1 Left Down $(printf 'Right %.0s' $(seq "$doublings"))
wait_for_text "max_iter=$limit"
keys P
wait_for_graphics
wait_for_picture 100 40

for size in "160 50" "60 20" "130 30"; do
  resize $size
  wait_for_picture $size
done
resize 20 2
wait_for_text "Window too small"
resize 100 40
wait_for_picture 100 40
pane_is '#{window_bell_flag}' 0 || fail "the scan ended before the resizes were done: it must take longer"

wait_for_bell
# At the wait the picture follows the window too.
resize 120 45
wait_for_picture 120 45
keys Space
expect_exit 0
expect_report "The plot was completed." "max_iter=$limit," \
  "307200 points were calculated, of which 307200 were at max_iter."
echo PASS
