#!/usr/bin/env bash
# The hint on the row below the block-symbol picture: what the next key does at each wait
# after a contour plot, during a complete scan and at its end; gone from a window with no row
# to spare, and back with the row; never on the normal screen.
. "$(dirname "$0")/tmux_driver.sh" "$1"
. "$(dirname "$0")/robust_driver.sh"

scan_hint="Only F10 ends the scan, without a report"
fill_hint="Press a key to fill the picture, then another to end"
end_hint="Press a key to end the run"

resize() { t resize-window -t e2e -x "$1" -y "$2"; }

# The text alone on the row right below the lowest row of block symbols.
hint_below_picture() {
  visible | perl -CS -e '
    my @lines = <STDIN>;
    chomp @lines;
    my $last = -1;
    for my $i (0 .. $#lines) { $last = $i if $lines[$i] =~ /[\x{2580}-\x{259F}]/ }
    exit 1 if $last < 0 || $last == $#lines;
    (my $below = $lines[$last + 1]) =~ s/^\s+|\s+$//g;
    exit($below eq $ARGV[0] ? 0 : 1)' "$1"
}
wait_for_hint() { wait_until "the hint '$1' below the picture" hint_below_picture "$1"; }
expect_no_hints() {
  for hint in "$scan_hint" "$fill_hint" "$end_hint"; do
    on_screen "$hint" && fail "the hint '$hint' is on the screen"
  done
  return 0
}

# A contour plot of plot 0: a hint at each of its two waits.
start_korvane
keys Space
wait_for_graphics
wait_for_bell
wait_for_hint "$fill_hint"
# 80 x 24 cells of 8 x 16 pixels are 4:3: the picture takes every row.
resize 80 24
wait_for_picture 80 24
expect_no_hints
resize 100 40
wait_for_picture 100 40
wait_for_hint "$fill_hint"
keys Space
wait_for_hint "$end_hint"
keys Space
expect_exit 0
expect_report "The plot was completed."
expect_no_hints

# A complete scan that would take minutes: only F10 ends it, and F10 does.
t kill-session -t e2e
start_korvane
keys F1 Left Down Right Right Right Right Right Right Right
wait_for_text "max_iter=131072"
keys P
wait_for_graphics
wait_for_hint "$scan_hint"
keys F10
expect_exit 0
expect_no_report
expect_no_hints

# The end of a complete scan of plot 0.
t kill-session -t e2e
start_korvane
keys p
wait_for_graphics
wait_for_bell
wait_for_hint "$end_hint"
keys Space
expect_exit 0
expect_report "The plot was completed."
echo PASS
