#!/usr/bin/env bash
# The explorer in tmux as the window and the outside world treat it: a key leaves a trace that
# would take hours, a resize traces the view again at the window's new size, SIGTERM
# during a trace gives the terminal back, mouse reports off, with status 143, and a stop gives
# it back to the shell until fg.
. "$(dirname "$0")/tmux_driver.sh" "$1"
. "$(dirname "$0")/robust_driver.sh"

mouse_reported() { pane_is '#{mouse_sgr_flag}' 1 && pane_is '#{mouse_any_flag}' 1; }

cd "$work" || exit 1
# Plot 34 lies inside the set: at this limit every pixel takes a billion steps.
launch_korvane --explore --plot 34 --max-iter 1073741824
wait_for_graphics
wait_until "the mouse reported" mouse_reported
wait_until "the long trace" eval 'status_says "limit 1073741824  contour" && status_says "tracing"'
keys p
wait_for_status "limit 256  contour"
wait_until "plot 0's picture" whole

t resize-window -t e2e -x 80 -y 30
wait_until "the picture at the new size" whole
keys q
expect_exit 0
everything | grep '^korvane-render ' | tail -n 1 | grep -q -- "--size 320x224 " ||
  fail "the last view is not 80 x 28 cells of 4 x 8 pixels: $(everything | grep '^korvane-render ')"
t kill-server

launch_korvane --explore --plot 34 --max-iter 1073741824
wait_for_graphics
wait_for_status "tracing"
kill -TERM "$(korvane_pid)"
expect_exit 143
pane_is '#{mouse_sgr_flag}' 0 && pane_is '#{mouse_any_flag}' 0 || fail "the mouse is still reported"

# Stopped as a shell's job: the shell has the normal screen and no mouse reports meanwhile;
# fg brings the picture and the reports back, and the keys work again.
launch_korvane_in_shell --explore
wait_for_graphics
wait_until "the mouse reported" mouse_reported
wait_until "the first picture" whole
kill -TSTP "$(korvane_pid)"
wait_for_text "korvane stopped"
pane_is '#{alternate_on}' 0 && pane_is '#{mouse_sgr_flag}' 0 && pane_is '#{mouse_any_flag}' 0 ||
  fail "the stopped explorer keeps the alternate screen or the mouse reports"
keys Enter
wait_for_graphics
wait_until "the mouse reported again" mouse_reported
wait_until "the picture again" eval 'whole && [ "$(picture_extent)" = "100 38" ]'
keys +
wait_for_status "zoom 2 "
keys q
expect_exit 0
echo PASS
