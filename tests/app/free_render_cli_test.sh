#!/usr/bin/env bash
# korvane-render's free views as a script uses them: bad input, streamed PNGs read back,
# the classic scan's picture from a free view of its window, and signals leaving no file.
set -u
render=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The decoded pixels of an indexed PNG, one byte each, as hex (zlib from Python's library).
pixels() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat = 8, b''
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth = struct.unpack('>IIB', body[:9])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
row = 1 + (width * depth + 7) // 8
out = bytearray()
for y in range(height):
    line = raw[y * row + 1:(y + 1) * row]
    assert raw[y * row] == 0
    if depth == 4:
        line = bytes(b for byte in line for b in (byte >> 4, byte & 15))[:width]
    out += line
print(width, height, out.hex())
PY
}

while IFS='|' read -r arguments mention; do
  [ -z "$arguments" ] && continue
  # shellcheck disable=SC2086
  (cd "$work" && "$render" $arguments --png bad.png >out 2>err)
  status=$?
  [ "$status" -eq 2 ] || fail "'$arguments' exits with $status, not 2"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "'$arguments' does not say one line: $(cat "$work/err")"
  grep -q -- "$mention" "$work/err" || fail "'$arguments' does not mention '$mention': $(cat "$work/err")"
  [ -s "$work/out" ] && fail "'$arguments' wrote to standard output"
  [ -e "$work/bad.png" ] && fail "'$arguments' left a PNG"
  rm -f "$work/out" "$work/err" "$work/bad.png"
done <<'CASES'
--size 0x10|--size
--size 65536x10|--size
--size 10|--size
--size 10x|--size
--size axb|--size
--window 1,0,-1,1|minimum
--window -2,1,1,1|minimum
--window -2,1,-1|--window
--window nan,1,-1,1|--window
--window -2,inf,-1,1|--window
--window -2,1e99999,-1,1|--window
--window 1x,2,3,4|--window
--center 0,0|--span
--span 2|--span
--center 0,0 --span 0|--span
--center 0,0 --span -1|--span
--center 0 --span 1|--center
--window -2,1,-1,1 --center 0,0 --span 1|choose one
--plot 3 --window -2,1,-1,1|--plot
--julia 0|--julia
--julia 0,nan|--julia
--size 10x10 --ega|--ega
--size 10x10 --max-iter 0|--max-iter
--center 1,0 --span 1e-18 --size 100x100|too fine
--size 10x10 --diff-png d.png --compare|--diff-png
CASES

# The precision edge on both sides: 16 extended ulps of 1 a pixel is plotted, 15 refused.
"$render" --window 1,1.0000000000000000017348,0,1 --size 2x2 >/dev/null 2>&1 || fail "16 ulps a pixel was refused"
"$render" --window 1,1.0000000000000000016264,0,1 --size 2x2 >/dev/null 2>&1 && fail "8 ulps a pixel was plotted"

# A free view of plot 0's window at 640x480: its scan is the classic scan, picture and counts.
"$render" --plot 0 --scan --png "$work/classic.png" --json >"$work/classic.json" || fail "classic scan"
"$render" --plot 0 --size 640x480 --scan --threads 3 --png "$work/free.png" --json >"$work/free.json" || fail "free scan"
[ "$(pixels "$work/classic.png")" = "$(pixels "$work/free.png")" ] || fail "the free scan's picture is not the classic one"
for key in points_calculated points_at_max_iter iterations; do
  a=$(grep -o "\"$key\": [0-9]*" "$work/classic.json")
  b=$(grep -o "\"$key\": [0-9]*" "$work/free.json")
  [ "$a" = "$b" ] || fail "$key differs: classic $a, free $b"
done

# Any thread count, the same file; to standard output the same bytes, the report on standard error.
"$render" --julia -0.8,0.156 --window -1.6,1.6,-0.9,0.9 --size 700x401 --threads 1 --png "$work/j1.png" >/dev/null || fail "julia"
"$render" --julia -0.8,0.156 --window -1.6,1.6,-0.9,0.9 --size 700x401 --threads 5 --png - >"$work/j5.png" 2>"$work/j5.err" || fail "julia to -"
cmp -s "$work/j1.png" "$work/j5.png" || fail "the PNG depends on the thread count or the target"
grep -q "points calculated" "$work/j5.err" || fail "no report on standard error with --png -"
read -r w h _ < <(pixels "$work/j1.png")
[ "$w x $h" = "700 x 401" ] || fail "the PNG is $w x $h"

# JSON: the view with 21 significant digits, tiles and threads.
"$render" --center -0.75,0.1 --span 0.05 --size 300x200 --threads 2 --json >"$work/view.json" || fail "json"
python3 -c "
import json, sys
j = json.load(open('$work/view.json'))
assert j['width'] == 300 and j['height'] == 200 and j['threads'] == 2 and j['tiles'] > 1, j
assert abs((j['window'][0] + j['window'][1]) / 2 + 0.75) < 1e-15, j
assert j['julia'] is None and j['points_calculated'] < 300 * 200, j
" || fail "the JSON: $(cat "$work/view.json")"

# A signal ends a deep view at once: status 128 + the signal and no file, nothing left beside it.
for signal in INT TERM; do
  "$render" --center 0.25,0 --span 1e-3 --size 400x400 --max-iter 1073741824 --png "$work/deep.png" >/dev/null 2>&1 &
  pid=$!
  sleep 0.5
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || fail "SIG$signal gave status $status, not $expected"
  [ -n "$(ls -A "$work" | grep -e deep -e '^\.korvane')" ] && fail "SIG$signal left a file: $(ls -A "$work")"
done

# A full disk midway: status 1, no file.
if [ "$(id -u)" -eq 0 ] && mkdir "$work/small" && mount -t tmpfs -o size=64k tmpfs "$work/small" 2>/dev/null; then
  "$render" --plot 12 --size 2000x2000 --png "$work/small/big.png" >/dev/null 2>"$work/full.err"
  status=$?
  [ "$status" -eq 1 ] || fail "a full disk gave status $status"
  [ -z "$(ls -A "$work/small")" ] || fail "a full disk left $(ls -A "$work/small")"
  umount "$work/small"
fi

[ "$failures" -eq 0 ] && echo "free views: all passed"
exit $((failures > 0))
