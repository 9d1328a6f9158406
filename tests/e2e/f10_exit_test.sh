#!/usr/bin/env bash
# F10 on the title page ends the program at once: status 0, no plot, no report.
. "$(dirname "$0")/tmux_driver.sh" "$1"

start_korvane
keys F10
expect_exit 0
expect_no_report
everything | grep -qF "F10 to exit" || fail "the title page did not stay on the normal screen"
echo PASS
