#!/usr/bin/env bash
# Signals from outside at every phase of a run: the program ends as the signal ends it, with
# the normal screen back and the terminal as the shell wants it, and prints no report.
. "$(dirname "$0")/tmux_driver.sh" "$1"
. "$(dirname "$0")/robust_driver.sh"

# signal and the exit status the shell then gives (128 + its number)
signals="TERM:143 HUP:129 INT:130 QUIT:131"
# Every other signal whose default ends a program, the real-time ones too: the same way out.
others="USR1:138 USR2:140 ALRM:142 VTALRM:154 XCPU:152 PROF:155 PWR:158 RTMIN:162"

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

# The others on the normal screen and on the alternate one.
for phase in title scan; do
  for pair in $others; do
    echo "--- SIG${pair%:*} at $phase"
    start_korvane_in_shell
    enter_phase "$phase"
    kill -"${pair%:*}" "$(korvane_pid)"
    expect_exit "${pair#*:}"
    expect_no_report
  done
done

# A crash gives the terminal back too, and then ends as the crash would.
for pair in SEGV:139 ABRT:134 TRAP:133 SYS:159; do
  echo "--- SIG${pair%:*} during a complete scan"
  start_korvane_in_shell
  enter_phase scan
  kill -"${pair%:*}" "$(korvane_pid)"
  expect_exit "${pair#*:}"
  expect_no_report
done

# The explorer, with its mouse reports on, the same way, during a trace that would take hours.
mouse_reported() { pane_is '#{mouse_sgr_flag}' 1 && pane_is '#{mouse_any_flag}' 1; }
for pair in $signals $others SEGV:139; do
  echo "--- SIG${pair%:*} in the explorer"
  launch_korvane_in_shell --explore --plot 34 --max-iter 1073741824
  wait_for_graphics
  wait_until "the mouse reported" mouse_reported
  kill -"${pair%:*}" "$(korvane_pid)"
  expect_exit "${pair#*:}"
  pane_is '#{mouse_sgr_flag}' 0 && pane_is '#{mouse_any_flag}' 0 || fail "the mouse is still reported"
done
echo PASS
