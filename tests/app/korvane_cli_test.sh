#!/usr/bin/env bash
# korvane's arguments: what each one prints where, and its exit status; the program itself
# starts only with none.
set -u
korvane=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# arguments; status; standard output's first line; standard error
while IFS=';' read -r arguments status out err; do
  # shellcheck disable=SC2086 # the arguments are words
  "$korvane" $arguments </dev/null >"$work/out" 2>"$work/err"
  actual=$?
  [ "$actual" = "$status" ] || fail "'$arguments': status $actual, not $status"
  [ "$(head -n 1 "$work/out")" = "$out" ] || fail "'$arguments': standard output begins '$(head -n 1 "$work/out")'"
  [ "$(cat "$work/err")" = "$err" ] || fail "'$arguments': standard error is '$(cat "$work/err")'"
done <<'CASES'
--help;0;usage: korvane [-h | --help | --version | --explore [view flags]];
-h;0;usage: korvane [-h | --help | --version | --explore [view flags]];
--version;0;korvane 1.1;
--version --help;0;usage: korvane [-h | --help | --version | --explore [view flags]];
--plot;2;;korvane: unknown argument '--plot' (see --help)
--help extra;2;;korvane: unknown argument 'extra' (see --help)
--explore --help;0;usage: korvane [-h | --help | --version | --explore [view flags]];
--explore;2;;korvane: --explore needs a terminal: standard input and output must both be one
--explore --plot 3 --max-iter 1073741824 --logged;2;;korvane: --explore needs a terminal: standard input and output must both be one
--explore --plot 35;2;;korvane: --plot '35' is not a plot number 0..34 (or all, with --compare)
--explore --max-iter 0;2;;korvane: --max-iter '0' is not a whole number 1..131072 (1..1073741824 for free views)
--explore --frobnicate;2;;korvane: unknown argument '--frobnicate' with --explore (see --help)
--explore extra;2;;korvane: unknown argument 'extra' with --explore (see --help)
--explore --center 0,0;2;;korvane: --center and --span go together
--explore --scan --scan;2;;korvane: --scan given more than once
--explore --window 1,0,0,1;2;;korvane: --window '1,0,0,1': the window's minimum must lie below its maximum on both axes
--explore --window -1e4932,1e4932,-1,1;2;;korvane: the view is too large: its window reaches beyond the range of extended precision
--explore --window 1e-4940,1,0,1;2;;korvane: --window '1e-4940,1,0,1': 1e-4940 is too small: not a normal extended-precision number (those start at 3.4e-4932)
--explore --center 1,0 --span 1e-16;2;;korvane: the view is too fine: its pixels lie closer than extended precision can tell apart
--explore --center -0.5,0 --span 3 --max-iter 512 --julia 0.25,0 --bands 8 --palette ocean --logged --scan --threads 2 --cycle-check;2;;korvane: --explore needs a terminal: standard input and output must both be one
--explore --window -2,1,-1,1 --palette ./nonesuch.pal;2;;korvane: --palette './nonesuch.pal' is no built-in palette (vga, ocean, fire, grey, rainbow) and no file to read: No such file or directory
--explore --palette /dev/null;2;;korvane: --palette '/dev/null': no colour stops
--explore --plot all;2;;korvane: --plot all is for --compare; --explore starts from one plot 0..34
--explore --bands 1;2;;korvane: --bands '1' is not a whole number 2..255
--explore --size 10x10;2;;korvane: --size makes no sense with --explore, which takes the view and colour flags alone
--explore --png x.png;2;;korvane: --png makes no sense with --explore, which takes the view and colour flags alone
--explore --json;2;;korvane: --json makes no sense with --explore, which takes the view and colour flags alone
--explore --rows 0:8;2;;korvane: --rows makes no sense with --explore, which takes the view and colour flags alone
--explore --compare;2;;korvane: --compare makes no sense with --explore, which takes the view and colour flags alone
--explore --supersample 2;2;;korvane: --supersample makes no sense with --explore, which takes the view and colour flags alone
-hv;2;;korvane: unknown argument '-hv' (see --help)
CASES

# The usage names every flag, and the variable that chooses the picture.
"$korvane" --help >"$work/out"
for word in --help -h --version --explore --plot --window --center --span --julia --max-iter KORVANE_GRAPHICS; do
  grep -q -- "$word" "$work/out" || fail "the usage does not name $word"
done

# A full standard output is a failed write: a message and status 1.
if [ -w /dev/full ]; then
  "$korvane" --version >/dev/full 2>"$work/err"
  actual=$?
  [ "$actual" = 1 ] || fail "a failed write gives status $actual, not 1"
  [ "$(cat "$work/err")" = "korvane: cannot write to standard output" ] || fail "a failed write says '$(cat "$work/err")'"
fi

# A run whose output cannot be written goes to its end, then says so in one line with status
# 1: at its first write, or midway (the keys show the information page, then a stopped plot's
# report, 1.8 kB in all). Where a small file system of our own can be mounted, a full disk too.
keys='\033OQ \r   '
full_disk() {
  unshare -rm sh -c 'mount -t tmpfs -o size=4k tmpfs "$1" && printf x >"$1/fill" || exit 77
    printf "$3" | "$2" >"$1/out"' sh "$work/small" "$korvane" "$keys"
}
mkdir "$work/small"
while IFS=';' read -r what command; do
  eval "$command" 2>"$work/err"
  actual=$?
  [ "$what" = "a full disk" ] && [ "$actual" = 77 ] && continue
  [ "$actual" = 1 ] || fail "$what gives status $actual, not 1"
  [ "$(cat "$work/err")" = "korvane: cannot write to standard output" ] || fail "$what says '$(cat "$work/err")'"
done <<'CASES'
a full device;printf "$keys" | "$korvane" >/dev/full
a closed standard output;printf "$keys" | "$korvane" >&-
a file past its size limit midway;(ulimit -f 1 && printf "$keys" | "$korvane" >"$work/limited")
a full disk;full_disk
CASES

# No argument: the title page, as always (end of input then ends the run).
"$korvane" </dev/null >"$work/out" 2>"$work/err"
grep -q "F10 to exit" "$work/out" || fail "no argument does not show the title page"
[ -s "$work/err" ] && fail "no argument writes to standard error"

[ "$failures" -eq 0 ] && echo "all argument cases pass"
exit $((failures > 0))
