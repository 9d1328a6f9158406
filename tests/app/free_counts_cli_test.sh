#!/usr/bin/env bash
# A free view's counts (--counts): coloured again they are its PNG, on the contour plot and the
# scan, on any number of threads, in strips of rows and supersampled; NumPy reads them as it
# writes them; standard output, and a run that fails or is stopped leaves no file.
#   free_counts_cli_test.sh KORVANE_RENDER COUNTS_RECOLOURED
set -u
render=$(realpath "$1")
recoloured=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A Python that has NumPy, if any: Debian's, should another python3 come first.
numpy=""
for python in python3 /usr/bin/python3; do
  if "$python" -c "import numpy" 2>/dev/null; then
    numpy=$python
    break
  fi
done

# Each view: its limit, bands and scheme (for the recolouring) and its flags. Every case is
# traced at 1, 3 and 7 threads, the contour plot and the scan, and each must give one file.
while IFS='|' read -r limit bands scheme arguments; do
  scheme_flag=$([ "$scheme" = logged ] && echo --logged)
  for strategy in "" --scan; do
    for threads in 1 3 7; do
      # shellcheck disable=SC2086
      "$render" $arguments $scheme_flag $strategy --max-iter "$limit" --bands "$bands" --threads "$threads" \
        --png "$work/p$threads.png" --counts "$work/c$threads.npy" >/dev/null 2>"$work/err" ||
        fail "$arguments $strategy on $threads threads: $(cat "$work/err")"
      "$recoloured" "$work/c$threads.npy" "$work/p$threads.png" "$limit" "$bands" "$scheme" ||
        fail "$arguments $strategy on $threads threads: the counts coloured again are not the PNG"
    done
    cmp -s "$work/c1.npy" "$work/c3.npy" && cmp -s "$work/c1.npy" "$work/c7.npy" ||
      fail "$arguments $strategy: the counts depend on the thread count"
    cp "$work/c1.npy" "$work/view${strategy}.npy"
  done
  # The contour plot's evaluated pixels are the scan's; only filled pixels may differ.
  cmp -s "$work/view.npy" "$work/view--scan.npy" && fail "$arguments: the contour plot's counts are the scan's"
done <<'CASES'
1000|40|logged|--plot 12 --size 500x400
64|2|cyclic|--julia -0.8,0.156 --window -1.6,1.6,-0.9,0.9 --size 400x230
5000|3|cyclic|--center -0.7436438870,0.1318259042 --span 0.0002 --size 300x200 --cycle-check
CASES

# Strips of rows hold the whole picture's counts of their rows, cut at tiles' edges or not, and
# colour again into their own PNGs.
view="--plot 0 --size 400x300 --bands 64 --max-iter 300"
# shellcheck disable=SC2086
"$render" $view --counts "$work/whole.npy" >/dev/null || fail "the whole picture's counts"
while read -r first end; do
  # shellcheck disable=SC2086
  "$render" $view --rows "$first:$end" --png "$work/strip.png" --counts "$work/strip.npy" >/dev/null ||
    fail "--rows $first:$end"
  "$recoloured" "$work/strip.npy" "$work/strip.png" 300 64 cyclic || fail "--rows $first:$end: not its PNG coloured again"
  python3 - "$work/whole.npy" "$work/strip.npy" "$first" "$end" <<'PY' || fail "--rows $first:$end: not the whole picture's rows"
import sys
whole, strip = (open(a, 'rb').read() for a in sys.argv[1:3])
first, end = int(sys.argv[3]), int(sys.argv[4])
data = lambda b: b[10 + b[8] + 256 * b[9]:]
row = 400 * 4
assert data(strip) == data(whole)[first * row:end * row]
assert b"'shape': (%d, 400)" % (end - first) in strip[:128]
PY
done <<'CASES'
0 128
128 300
37 211
299 300
CASES

# Supersampled, the counts are those of the view traced at K times the size; with --counts -
# they go to standard output and the report to standard error.
"$render" --plot 0 --size 101x67 --supersample 3 --bands 30 --max-iter 500 --png "$work/super.png" --counts - \
  >"$work/super.npy" 2>"$work/super.err" || fail "supersampled counts to standard output"
grep -q "points calculated" "$work/super.err" || fail "no report on standard error with --counts -"
"$render" --plot 0 --size 303x201 --bands 30 --max-iter 500 --png "$work/traced.png" --counts "$work/traced.npy" >/dev/null ||
  fail "the traced view"
cmp -s "$work/super.npy" "$work/traced.npy" || fail "the supersampled counts are not the traced view's"
"$recoloured" "$work/traced.npy" "$work/traced.png" 500 30 cyclic || fail "the traced view's counts coloured again"

# NumPy reads the counts as our own reader does, and writes those numbers back to the same bytes.
if [ -n "$numpy" ]; then
  "$numpy" - "$work/traced.npy" <<'PY' || fail "NumPy does not read the counts as they were written"
import io, struct, sys
import numpy
data = open(sys.argv[1], 'rb').read()
counts = numpy.load(sys.argv[1])
assert counts.dtype == numpy.dtype('<u4') and counts.shape == (201, 303), (counts.dtype, counts.shape)
assert (counts == 0xFFFFFFFF).any() and (counts < 500).any()
ours = struct.unpack('<%dI' % (201 * 303), data[-201 * 303 * 4:])
assert tuple(counts.ravel()) == ours
again = io.BytesIO()
numpy.save(again, counts)
assert again.getvalue() == data, 'NumPy writes these counts otherwise'
PY
else
  echo "note: no python3 with NumPy here; the counts are read by our own readers alone"
fi

# Bad uses: one line, status 2; a folder or a missing one, status 1, and no PNG left beside it.
while IFS='|' read -r arguments message; do
  # shellcheck disable=SC2086
  "$render" $arguments >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq 2 ] && [ "$(cat "$work/err")" = "korvane-render: $message" ] ||
    fail "$arguments: status $status, '$(cat "$work/err")'"
done <<'CASES'
--size 64x64 --png - --counts -|--png - and --counts - cannot both go to standard output
--plot 3 --counts c.npy|--counts is for free views: give --size, --window, --center or --julia
--size 64x64 --compare --counts c.npy|--counts holds one plot's counts; leave out --compare
--size 64x64 --counts|--counts needs a value
--size 64x64 --png same.out --counts same.out|--png and --counts name the same file, 'same.out': each needs its own
--size 64x64 --png same.out --counts ./same.out|--png and --counts name the same file, './same.out': each needs its own
CASES
for target in "$work" "$work/missing/c.npy"; do
  "$render" --size 64x64 --png "$work/left.png" --counts "$target" >/dev/null 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--counts $target: status $status, '$(cat "$work/err")'"
  [ -e "$work/left.png" ] && fail "--counts $target left a PNG"
done

# A full disk midway: status 1, and neither file.
if [ "$(id -u)" -eq 0 ] && mkdir "$work/small" && mount -t tmpfs -o size=64k tmpfs "$work/small" 2>/dev/null; then
  "$render" --plot 12 --size 400x400 --png "$work/whole-disk.png" --counts "$work/small/big.npy" >/dev/null 2>"$work/full.err"
  status=$?
  [ "$status" -eq 1 ] || fail "a full disk gave status $status"
  [ -z "$(ls -A "$work/small")" ] || fail "a full disk left $(ls -A "$work/small")"
  [ -e "$work/whole-disk.png" ] && fail "a full disk for the counts left the PNG"
  umount "$work/small"
fi

# A signal ends the run with no counts left, nothing beside them.
set -m
"$render" --center 0.25,0 --span 1e-3 --size 400x400 --max-iter 1073741824 --counts "$work/deep.npy" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 200); do
  ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$work/" && break
  sleep 0.05
done
kill -INT "$pid"
wait "$pid"
status=$?
set +m
[ "$status" -eq 130 ] || fail "SIGINT gave status $status"
[ -n "$(ls -A "$work" | grep -e deep -e '^\.korvane')" ] && fail "SIGINT left a file: $(ls -A "$work")"

[ "$failures" -eq 0 ] && echo "free counts: all passed"
exit $((failures > 0))
