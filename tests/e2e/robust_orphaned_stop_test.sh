#!/usr/bin/env bash
# SIGTSTP when no shell with job control started korvane (the pane's own command here, as
# under "tmux new-session korvane" or "ssh -t host korvane"): its process group is orphaned,
# and the kernel does not stop it. Then it must not go on with the terminal given back: it
# either stops all the same or keeps the terminal as it had it, and ends normally.
. "$(dirname "$0")/tmux_driver.sh" "$1"
. "$(dirname "$0")/robust_driver.sh"

graphics_held() { pane_is '#{alternate_on}' 1 && raw_mode; }

start_korvane
keys F1 Left Down Right Right Right Right Right Right Right
wait_for_text "max_iter=131072"
keys P
wait_for_graphics
kill -TSTP "$(korvane_pid)"

# Two seconds for either; the handler's work takes milliseconds.
for _ in $(seq 40); do
  stopped && break
  sleep 0.05
done
if stopped; then
  kill -CONT "$(korvane_pid)"
  wait_until "the terminal taken again" graphics_held
elif ! graphics_held; then
  drawn=$(picture_extent)
  fail "SIGTSTP was not acted on by the kernel, yet korvane runs on with the terminal given back" \
    "(alternate screen $(pane '#{alternate_on}'), raw mode $(raw_mode && echo on || echo off)," \
    "picture of $drawn cells drawn on the screen)"
fi
keys F10
expect_exit 0
expect_no_report
echo PASS
