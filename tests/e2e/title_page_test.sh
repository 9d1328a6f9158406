#!/usr/bin/env bash
# The title page on the normal screen of a raw terminal, the information page and back, and
# F10 on the information page.
. "$(dirname "$0")/tmux_driver.sh" "$1"

start_korvane
for line in "Korvane 1.1" \
  "   This program's object is to form a full and recognizable Mandelbrot plot" \
  "PLOT NUMBER 0, standard, full view basic plot" \
  "max_iter=256" \
  "Press any key to accept basic plot, or;" \
  "or P for complete plot scan, ALT-P for complete+logged colors, or;" \
  "Press F1 to change sample plot, F2 for more information, F10 to exit"; do
  on_screen "$line" || fail "the title page lacks '$line'"
done
pane_is '#{alternate_on}' 0 || fail "the title page is not on the normal screen"
expect_raw_mode

keys F2
wait_for_text "This program is a Beta Test version!"
on_screen "Press F1 to change sample plot" && fail "the information page was not printed on a cleared screen"
keys Enter
wait_for_text "Press F1 to change sample plot"
keys F2
wait_for_text "Press any key to return to first page, or F10 to exit"
keys F10
expect_exit 0
expect_no_report
echo PASS
