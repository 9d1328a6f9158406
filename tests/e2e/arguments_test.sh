#!/usr/bin/env bash
# In a terminal: a refused argument leaves the terminal as it was, with a line on standard
# error and status 2; a KORVANE_GRAPHICS that names no output is warned about and the
# program runs as without it.
. "$(dirname "$0")/tmux_driver.sh" "$1"

launch_korvane --plot
expect_exit 2
on_screen "F10 to exit" && fail "the title page was shown"
[ "$(cat "$work/stderr")" = "korvane: unknown argument '--plot' (see --help)" ] || fail "the message is not the one line"
# Not a byte to the terminal: no query, no raw mode, no screen switch.
[ "$(visible | sed -n '1p')" = "korvane exit status 2" ] || fail "korvane wrote to the terminal"
t kill-server

KORVANE_GRAPHICS=bogus start_korvane
grep -qx "korvane: KORVANE_GRAPHICS=bogus is not one of sixel, kitty, symbols; choosing by what the terminal can show" \
  "$work/stderr" || fail "no warning about KORVANE_GRAPHICS"
keys M-p
wait_for_graphics
wait_for_bell
keys Space
expect_exit 0
expect_report "The plot was completed."
echo PASS
