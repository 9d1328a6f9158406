#!/usr/bin/env bash
# korvane with its keys from a pipe, under input it has to survive: the input ending at every
# kind of key read, and bursts of bytes and escape sequences that are no key of ours. Each run
# must end with status 0; what it printed shows the path it took.
set -u
korvane=$(realpath "$1")
bursts="$(dirname "$(realpath "$0")")/../e2e/robust_bursts.pl"
command -v perl >/dev/null 2>&1 || { echo "SKIP: perl is not installed"; exit 77; }
seeds=${KORVANE_BURST_SEEDS:-1 2 3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

report_line="Calculation time was"
title_line="Press F1 to change sample plot, F2 for more information, F10 to exit"
f1=$'\033OP'
right=$'\033[C'
# Ctrl+G is a key that also ends whatever sequence or string a burst left open: a space
# would be taken in by an unfinished ESC [ and lost.
ctrl_g() { printf "%0${1}d" 0 | tr 0 '\a'; }
# A complete scan reads a waiting key at each of its 600 tests (one every 64 of its 38400
# bytes): keys typed ahead reach the wait after it only when there are more of them.
past_scan=640

run() {
  timeout 20 "$korvane" <"$work/input" >"$work/output"  # 124 if it hangs
  status=$?
}

# expect CASE BELLS report|none [TEXT...]: status 0, that many bells, a run report or none,
# and every text somewhere in the output.
expect() {
  local name=$1 want_bells=$2 report=$3
  shift 3
  local bells
  bells=$(tr -cd '\a' <"$work/output" | wc -c)
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  [ "$bells" -eq "$want_bells" ] || fail "$name: $bells bells, not $want_bells"
  if grep -qF "$report_line" "$work/output"; then
    [ "$report" = report ] || fail "$name: a run report was printed"
  else
    [ "$report" = none ] || fail "$name: no run report"
  fi
  for text in "$@"; do
    grep -qF -- "$text" "$work/output" || fail "$name: the output lacks '$text'"
  done
}

title_pages() { grep -cF "$title_line" "$work/output"; }
in_report() { sed -n "/$report_line/,\$p" "$work/output" | grep -qF -- "$1"; }
bytes_of_hex() { perl -e 'binmode STDOUT; print pack("H*", $ARGV[0])' "$1"; }

# The end of input is F10 at whichever read it meets. Fields: what comes before the end (a
# printf format), bells, report, title pages shown, a text that shows the path.
while IFS='|' read -r where keys want_bells report pages text; do
  # shellcheck disable=SC2059
  printf "$keys" >"$work/input"
  run
  expect "end of input at the $where" "$want_bells" "$report" ${text:+"$text"}
  [ "$(title_pages)" -eq "$pages" ] || fail "end of input at the $where: $(title_pages) title pages, not $pages"
done <<'CASES'
title page||0|none|1|
title page, inside a key cut short|\033[2|0|none|1|
information page|\033OQ|0|none|1|This program is a Beta Test version!
title page shown again after the information page|\033OQ |0|none|2|
chooser, which F10 leaves for a contour plot whose first wait it then ends|\033OP|1|none|1|Change plot number, use right arrow to increase, left to decrease.
chooser after a plot change|\033OP\033[C|1|none|1|PLOT NUMBER 1,
first wait after a contour plot that ran to its end|\r|1|none|1|
first wait after a contour plot started by a lone ESC|\033|1|none|1|
first wait after a contour plot stopped by a key|\r |1|none|1|
second wait after a contour plot stopped by a key|\r  |2|none|1|
wait after a complete scan|p|1|none|1|
wait after a complete scan that threw a key away|P |1|none|1|
wait after a logged complete scan|\033p|1|none|1|
report, every read answered|\r   |2|report|1|The plot was not completed.
CASES

# Each near miss alone on the title page leaves it for a contour plot, the plot stops and both
# waits pass: the report comes, so none of them was read as F10 (nor as F1 or F2).
while read -r hex; do
  { bytes_of_hex "$hex"; ctrl_g 5; } >"$work/input"
  run
  expect "near miss $hex on the title page" 2 report "The plot was not completed."
done < <(perl "$bursts" near-misses)

# And F10 itself, however sent, still ends the program on the title page.
while read -r hex; do
  { bytes_of_hex "$hex"; ctrl_g 5; } >"$work/input"
  run
  expect "F10 as $hex on the title page" 0 none
done < <(perl "$bursts" f10-forms)

for seed in $seeds; do
  burst() { perl "$bursts" burst "$1" "$seed"; }

  # Title page: the first key starts a contour plot, the next stops it, two more pass the waits.
  { burst title; ctrl_g 5; } >"$work/input"
  run
  expect "seed $seed, burst on the title page" 2 report "The plot was not completed." "PLOT NUMBER 0,"

  # Chooser: every key is read and none leaves it, so the arrow after the burst still changes
  # the plot, and p from there gives a complete scan of plot 1.
  { printf '%s' "$f1"; burst chooser; printf '%s' "${right}p"; ctrl_g $past_scan; } >"$work/input"
  run
  expect "seed $seed, burst in the chooser" 1 report "The plot was completed."
  in_report "PLOT NUMBER 1," || fail "seed $seed, burst in the chooser: the report is not of plot 1"

  # Contour plot: the burst's first key stops it at its first test, the next ones pass the waits.
  { printf '\r'; burst plot; ctrl_g 5; } >"$work/input"
  run
  expect "seed $seed, burst during a contour plot" 2 report "The plot was not completed."

  # Complete scan: every key of the burst is read and thrown away while it runs, so the end
  # of input meets the wait after it; with more keys than it reads the report comes.
  { printf 'P'; burst plot; } >"$work/input"
  run
  expect "seed $seed, burst during a complete scan, then the end" 1 none
  { printf 'P'; burst plot; ctrl_g $past_scan; } >"$work/input"
  run
  expect "seed $seed, burst during a complete scan, then more keys" 1 report "The plot was completed." \
    "307200 points were calculated, of which 60634 were at max_iter."

  # ... while F10 behind the burst still ends the scan at once.
  while read -r hex; do
    { printf 'P'; burst plot; bytes_of_hex "$hex"; ctrl_g $past_scan; } >"$work/input"
    run
    expect "seed $seed, burst and F10 as $hex during a complete scan" 0 none
  done < <(perl "$bursts" f10-forms)
done

[ "$failures" -eq 0 ] || { echo "$failures failures; bursts are made by: perl $bursts burst PHASE SEED"; exit 1; }
echo "all runs from a pipe pass"
