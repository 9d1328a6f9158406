#!/usr/bin/env bash
# Signals from outside at every phase of a run: the program ends as the signal ends it, with
# the normal screen back and the terminal as the shell wants it, and prints no report.
. "$(dirname "$0")/tmux_driver.sh" "$1"
. "$(dirname "$0")/robust_driver.sh"

# signal and the exit status the shell then gives (128 + its number)
signals="TERM:143 HUP:129 INT:130 QUIT:131"

for phase in $phases; do
  for pair in $signals; do
    signal=${pair%:*}
    echo "--- SIG$signal at $phase"
    start_korvane_in_shell
    enter_phase "$phase"
    kill -"$signal" "$(korvane_pid)"
    expect_exit "${pair#*:}"
    expect_no_report
  done
done

# A crash gives the terminal back too, and then ends as the crash would.
for pair in SEGV:139 ABRT:134; do
  echo "--- SIG${pair%:*} during a complete scan"
  start_korvane_in_shell
  enter_phase scan
  kill -"${pair%:*}" "$(korvane_pid)"
  expect_exit "${pair#*:}"
  expect_no_report
done
echo PASS
