#!/usr/bin/env bash
# korvane with its keys from a pipe: the whole output of a run, byte for byte.
set -u
korvane=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

title_page() {
  printf '\n\n\n'
  printf '/* Korvane 1.1: the Mandelbrot set, plotted by following its contour lines   \n'
  printf '   on a 16 colour screen, or by a complete scan of every point.              */\n'
  printf '\n'
  printf "   This program's object is to form a full and recognizable Mandelbrot plot\n"
  printf '   by following contour lines. This program requires a 386/387, or 486 PC \n'
  printf '   and 16 color VGA color adapter, with 640x480 resolution.\n'
  printf '\n'
  printf 'PLOT NUMBER 0, standard, full view basic plot \n\n'
  printf '   X Max=1.10000000\n   X Min=-2.10000000\n   Y Max=1.20000000\n   Y Min=-1.20000000\n'
  printf '\nmax_iter=256\n'
  printf '\n'
  printf 'Press any key to accept basic plot, or;\n'
  printf 'Press L for logged colors,\nor P for complete plot scan, ALT-P for complete+logged colors, or;\n'
  printf 'Press F1 to change sample plot, F2 for more information, F10 to exit\n'
}

# Enter starts a contour plot; the spaces typed ahead stop it before its first point, then
# answer the two waits around the interior fill.
{
  title_page
  printf '\a\a'
  printf '\nCalculation time was 0 sec.\nThe plot was not completed.\n\n\n'
  printf 'PLOT NUMBER 0, standard, full view basic plot \n'
  printf '   X Max=1.10000000\n   X Min=-2.10000000\n   Y Max=1.20000000\n   Y Min=-1.20000000\n'
  printf 'max_iter=256,  log switch is OFF                '
  printf '\n\n0 points were calculated, none were at max_iter.\n\n'
} >"$work/expected"
printf '\r   ' | "$korvane" >"$work/actual"
status=$?
[ "$status" -eq 0 ] || fail "stopped plot exits with $status"
cmp -s "$work/expected" "$work/actual" || { fail "stopped plot output differs"; diff <(cat -A "$work/expected") <(cat -A "$work/actual"); }

# End of input acts as F10: the title page, then the end, with no report.
title_page >"$work/expected"
"$korvane" </dev/null >"$work/actual"
status=$?
[ "$status" -eq 0 ] || fail "end of input exits with $status"
cmp -s "$work/expected" "$work/actual" || { fail "end of input output differs"; diff <(cat -A "$work/expected") <(cat -A "$work/actual"); }

# Alt+P (ESC p) starts a logged complete scan; the Enter typed ahead is read and thrown away
# during the scan, which runs to its end; the end of input at the wait after it is F10.
{ title_page; printf '\a'; } >"$work/expected"
printf '\033p\r' | "$korvane" >"$work/actual"
status=$?
[ "$status" -eq 0 ] || fail "scan exits with $status"
cmp -s "$work/expected" "$work/actual" || { fail "scan output differs"; diff <(cat -A "$work/expected") <(cat -A "$work/actual"); }

[ "$failures" -eq 0 ] && echo "all piped runs pass"
exit $((failures > 0))
