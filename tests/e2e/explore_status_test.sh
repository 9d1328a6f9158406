#!/usr/bin/env bash
# The explorer's status in tmux at ordinary widths, where it is long: a deep view refused as
# too fine. Whatever the width, the word on the refusal, the zoom, the limit and the time are
# all on the screen, in shorter forms or on two lines.
#   explore_status_test.sh KORVANE
. "$(dirname "$0")/tmux_driver.sh" "$1"

cd "$work" || exit 1
launch_korvane --explore --center -0.7436438870371587,0.131825904205312 --span 2e-15
wait_for_graphics
wait_until "the first picture" whole
for _ in 1 2 3 4 5 6; do
  status_says "too fine" && break
  keys +
  wait_until "the picture zoomed in" eval 'whole || status_says "too fine"'
done
wait_for_status "the view is too fine"
# Everything, to the time at the end; tmux cuts each row at the window's width.
told() { explorer_status | grep -qE 'the view is too fine.* zoom [0-9.e+]+ .*limit 256 .* [0-9.]+ s ?$'; }
for columns in 111 160 80; do
  t resize-window -t e2e -x "$columns" -y 40
  wait_until "the status at $columns columns" eval '[ "$(pane "#{pane_width}")" = "$columns" ] && whole && told'
done
keys q
expect_exit 0
echo PASS
