#!/usr/bin/env bash
# A complete scan with logged colours (Alt+P on the title page), then its report.
. "$(dirname "$0")/tmux_driver.sh" "$1"

start_korvane
keys M-p
wait_for_graphics
wait_for_bell
keys Space
expect_exit 0
# Every pixel of the screen, and the inside count of plot 0 as the independent sample gives it.
expect_report "The plot was completed." \
  "max_iter=256,  log switch is ON" \
  "307200 points were calculated, of which 60634 were at max_iter."
echo PASS
