#!/usr/bin/env bash
# korvane-render's free views as a script uses them (their bad input is in render_cli_test.sh):
# streamed PNGs read back, comparisons, memory that grows with the width alone,
# the classic scan's picture from a free view of its window, and signals leaving no file.
set -u
render=$(realpath "$1")
json="$(dirname "$(realpath "$0")")/strict_json.py"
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

# The precision edge on both sides: 16 extended ulps of 1 a pixel is plotted, 15 refused.
"$render" --window 1,1.0000000000000000017348,0,1 --size 2x2 >/dev/null 2>&1 || fail "16 ulps a pixel was refused"
"$render" --window 1,1.0000000000000000016264,0,1 --size 2x2 >/dev/null 2>&1 && fail "8 ulps a pixel was plotted"

# A free view of plot 0's window at 640x480: its scan is the classic scan, picture and counts.
"$render" --plot 0 --scan --png "$work/classic.png" --json >"$work/classic.json" || fail "classic scan"
"$render" --plot 0 --size 640x480 --scan --threads 3 --png "$work/free.png" --json >"$work/free.json" || fail "free scan"
[ "$(pixels "$work/classic.png")" = "$(pixels "$work/free.png")" ] || fail "the free scan's picture is not the classic one"
for key in points_calculated points_at_max_iter iterations; do
  a=$("$json" "$work/classic.json" "$key")
  b=$("$json" "$work/free.json" "$key")
  [ -n "$a" ] && [ "$a" = "$b" ] || fail "$key differs: classic $a, free $b"
done

# Any thread count, the same file; to standard output the same bytes, the report on standard error.
"$render" --julia -0.8,0.156 --window -1.6,1.6,-0.9,0.9 --size 700x401 --threads 1 --png "$work/j1.png" >/dev/null || fail "julia"
"$render" --julia -0.8,0.156 --window -1.6,1.6,-0.9,0.9 --size 700x401 --threads 5 --png - >"$work/j5.png" 2>"$work/j5.err" || fail "julia to -"
cmp -s "$work/j1.png" "$work/j5.png" || fail "the PNG depends on the thread count or the target"
grep -q "points calculated" "$work/j5.err" || fail "no report on standard error with --png -"
read -r w h _ < <(pixels "$work/j1.png")
[ "$w x $h" = "700 x 401" ] || fail "the PNG is $w x $h"

# --compare of a free view: the difference picture is the scan's where the contour plot agrees
# and 16 + the scan's colour where it does not, and the count is of those pixels; with
# --diff-png - the picture goes to standard output, the figures to standard error.
view="--plot 30 --size 700x500 --threads 3"
# shellcheck disable=SC2086
{
  "$render" $view --png "$work/contour.png" >/dev/null &&
    "$render" $view --scan --png "$work/scan.png" >/dev/null &&
    "$render" $view --compare --json --diff-png "$work/diff.png" >"$work/compare.json" &&
    "$render" $view --compare --diff-png - >"$work/diff-out.png" 2>"$work/compare.err"
} || fail "the free comparison"
for picture in contour scan diff; do pixels "$work/$picture.png" >"$work/$picture.hex"; done
python3 - "$work"/{contour,scan,diff}.hex "$work/compare.json" <<'PY' || fail "the free difference picture or its count"
import json, sys
ours, truth, diff = (bytes.fromhex(open(a).read().split()[2]) for a in sys.argv[1:4])
expected = bytes(t if o == t else 16 + t for o, t in zip(ours, truth))
wrong = sum(o != t for o, t in zip(ours, truth))
figures = json.load(open(sys.argv[4]))
assert diff == expected, 'the difference picture'
assert wrong > 0 and figures['differing_pixels'] == wrong, (wrong, figures)
PY
cmp -s "$work/diff.png" "$work/diff-out.png" || fail "--diff-png - gives other bytes"
grep -q "differing pixels" "$work/compare.err" || fail "no figures on standard error with --diff-png -"

# Fifteen bands of the 16-colour palette are the free views' pictures as they were before
# either could be chosen, with the flags or without them: the SHA-256 of the header, the
# palette and the rows, however zlib packs them. (Plots 0 and 13 at those sizes, their
# windows given as they are, to the bit: a preset's own is widened to the picture's shape.)
picture_sum() {
  python3 - "$1" <<'PY'
import hashlib, struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, plte = 8, b'', b''
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        header = body[:10]
    elif kind == b'PLTE':
        plte = body
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
print(hashlib.sha256(header + plte + zlib.decompress(idat)).hexdigest())
PY
}
while read -r sum arguments; do
  for colours in "" "--bands 15 --palette vga"; do
    # shellcheck disable=SC2086
    "$render" $arguments $colours --png "$work/before.png" >/dev/null || fail "$arguments $colours"
    [ "$(picture_sum "$work/before.png")" = "$sum" ] || fail "$arguments $colours: not the picture of before"
  done
done <<'CASES'
708374c44b0b98aab9885cbc66998ba18abfb4a5c8ad4b1234fc654fd8414131 --window -2.10000000000000008882,1.10000000000000008882,-1.19999999999999995559,1.19999999999999995559 --size 1000x700
03354d9bd4ee51fdd7fbed7b67cf8f5c72aa1031af44f93cccd3dab18646fb83 --window -0.5,0.299999999999999988898,0.599999999999999977796,1.19999999999999995559 --size 900x600 --logged --max-iter 256
941451972a14be9bf52522cf72af08e397ed104f42b557f346a4717d05ba9589 --julia -0.8,0.156 --window -1.6,1.6,-0.9,0.9 --size 700x401
CASES

# A preset's window at a size of another shape is widened about its centre by the ratio of
# the two shapes, the short side growing; a Julia set without a window of its own is centred
# on 0 and whole, as the classic screen would show it: the window's centre and size.
while IFS='|' read -r arguments numbers; do
  read -r re im across down <<<"$numbers"
  # shellcheck disable=SC2086
  "$render" $arguments --max-iter 8 --json >"$work/shape.json" 2>"$work/shape.err" || fail "$arguments"
  [ -s "$work/shape.err" ] && fail "$arguments: $(cat "$work/shape.err")"
  python3 - "$work/shape.json" "$re" "$im" "$across" "$down" <<'PY' || fail "$arguments: the window of $(cat "$work/shape.json")"
import json, sys
from decimal import Decimal
x0, x1, y0, y1 = (Decimal(v) for v in json.load(open(sys.argv[1]))['window'])
re, im, across, down = (Decimal(a) for a in sys.argv[2:6])
near = lambda a, b: abs(a - b) < Decimal('1e-15')
assert near((x0 + x1) / 2, re) and near((y0 + y1) / 2, im), 'the centre'
assert near(x1 - x0, across) and near(y1 - y0, down), 'the size'
PY
done <<'CASES'
--plot 0 --size 640x480|-0.5 0 3.2 2.4
--plot 0 --size 641x480|-0.5 0 3.2 2.4
--plot 0 --size 1920x1080|-0.5 0 4.26666666666666666667 2.4
--plot 0 --size 480x640|-0.5 0 3.2 4.26666666666666666667
--plot 34 --size 1000x700|0.095 0.095 0.0107142857142857142857 0.01
--julia -0.8,0.156 --size 640x480|0 0 4 3
--julia -0.8,0.156 --size 900x300|0 0 9 3
--julia -0.8,0.156 --plot 3 --size 640x480|-1.998 0 0.004 0.003
CASES

# The widened window is the picture's, pixel for pixel, given as a window; at 640x480 a preset
# is its classic picture, whatever its window's shape; a window given that is not the
# picture's shape is drawn as given, with one line that says its pixels are not square.
"$render" --plot 0 --size 1000x700 --png "$work/widened.png" --json >"$work/widened.json" || fail "the widened plot 0"
window=$(python3 -c "import json, sys; print(','.join(json.load(open(sys.argv[1]))['window']))" "$work/widened.json")
"$render" --window "$window" --size 1000x700 --png "$work/given.png" >/dev/null 2>"$work/given.err" || fail "--window $window"
cmp -s "$work/widened.png" "$work/given.png" || fail "the widened window is not the picture of plot 0 at 1000x700"
[ -s "$work/given.err" ] && fail "a window of the picture's shape: $(cat "$work/given.err")"
for plot in 16 34; do
  "$render" --plot "$plot" --max-iter 64 --scan --png "$work/classic.png" >/dev/null &&
    "$render" --plot "$plot" --max-iter 64 --size 640x480 --scan --png "$work/free.png" >/dev/null || fail "plot $plot"
  [ "$(pixels "$work/classic.png")" = "$(pixels "$work/free.png")" ] || fail "plot $plot at 640x480 is not the classic picture"
done
"$render" --window -2,1,-1,1 --size 1000x300 --max-iter 8 --png "$work/stretched.png" >/dev/null 2>"$work/stretched.err" ||
  fail "a stretched window was refused"
[ "$(wc -l <"$work/stretched.err")" -eq 1 ] && grep -q "not square" "$work/stretched.err" ||
  fail "a stretched window: '$(cat "$work/stretched.err")'"

# Any colour flag makes the run a free view, even one that changes nothing.
for colours in "--bands 15" "--palette vga" "--supersample 2"; do
  # shellcheck disable=SC2086
  "$render" --plot 3 $colours --json >"$work/colours.json" || fail "$colours"
  "$json" "$work/colours.json" tiles >/dev/null || fail "$colours is not a free view: $(cat "$work/colours.json")"
done

# The bands' colours are the PNG's palette: inside black, then the palette spread over them,
# the first band the palette's first stop; a palette file's stops as it gives them.
printf '# two stops\nsteps\n0 #102030\n0.5 #f0e0d0\n' >"$work/two.pal"
"$render" --plot 0 --size 300x200 --bands 64 --palette ocean --png "$work/ocean.png" >/dev/null || fail "--palette ocean"
"$render" --plot 0 --size 300x200 --bands 4 --palette "$work/two.pal" --png "$work/two.png" >/dev/null || fail "--palette FILE"
python3 - "$work/ocean.png" "$work/two.png" <<'PY' || fail "the palettes in the PNGs"
import struct, sys
def plte(path):
    data = open(path, 'rb').read()
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        if kind == b'PLTE':
            body = data[pos + 8:pos + 8 + length]
            return [body[i:i + 3].hex() for i in range(0, length, 3)]
        pos += 12 + length
ocean, two = plte(sys.argv[1]), plte(sys.argv[2])
assert len(ocean) == 65 and ocean[0] == '000000' and ocean[1] == '03045e', ocean[:2]
assert two == ['000000', '102030', '102030', 'f0e0d0', 'f0e0d0'], two
PY

# Strips of rows in a palette join into the whole picture; a strip in another palette is of
# another picture.
view="--plot 0 --size 400x300 --bands 64"
# shellcheck disable=SC2086
{
  "$render" $view --palette fire --png "$work/whole.png" >/dev/null &&
    "$render" $view --palette fire --rows 0:128 --png "$work/top.png" >/dev/null &&
    "$render" $view --palette fire --rows 128:300 --png "$work/bottom.png" >/dev/null &&
    "$render" $view --palette ocean --rows 128:300 --png "$work/ocean-bottom.png" >/dev/null &&
    "$render" --join "$work/joined.png" "$work/top.png" "$work/bottom.png"
} || fail "strips of rows in a palette"
[ "$(picture_sum "$work/joined.png")" = "$(picture_sum "$work/whole.png")" ] || fail "the joined strips are not the picture"
"$render" --join "$work/mixed.png" "$work/top.png" "$work/ocean-bottom.png" 2>"$work/mixed.err"
[ $? -eq 2 ] && grep -q "palette differs" "$work/mixed.err" || fail "strips in two palettes were joined: $(cat "$work/mixed.err")"

# Supersampled: the view traced at K times the size, every K x K block of that picture
# averaged by hand, is the truecolour picture, on strips of rows that split the blocks.
cat >"$work/average.py" <<'PY'
import struct, sys, zlib
def decode(path):
    data = open(path, 'rb').read()
    pos, idat, palette = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        elif kind == b'PLTE':
            palette = [tuple(body[i:i + 3]) for i in range(0, length, 3)]
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    channels = 3 if colour == 2 else 1
    row = 1 + (width * channels * depth + 7) // 8
    rows = []
    for y in range(height):
        kind, line = raw[y * row], bytearray(raw[y * row + 1:(y + 1) * row])
        if kind == 1:
            for i in range(3, len(line)):
                line[i] = (line[i] + line[i - 3]) & 255
        else:
            assert kind == 0, kind
        if depth == 4:
            line = bytearray(b for byte in line for b in (byte >> 4, byte & 15))[:width]
        rows.append([palette[i] for i in line] if palette else [tuple(line[i:i + 3]) for i in range(0, len(line), 3)])
    return width, height, rows
k = int(sys.argv[3])
tw, th, traced = decode(sys.argv[1])
w, h, averaged = decode(sys.argv[2])
assert (tw, th) == (w * k, h * k), (tw, th, w, h)
for y in range(h):
    for x in range(w):
        block = [traced[y * k + dy][x * k + dx] for dy in range(k) for dx in range(k)]
        mean = tuple((sum(c[i] for c in block) + k * k // 2) // (k * k) for i in range(3))
        assert averaged[y][x] == mean, (x, y, averaged[y][x], mean)
PY
while read -r k size traced arguments; do
  # shellcheck disable=SC2086
  "$render" $arguments --size "$size" --supersample "$k" --png "$work/super.png" >/dev/null &&
    "$render" $arguments --size "$traced" --png "$work/traced.png" >/dev/null || fail "supersample $k: $arguments"
  python3 "$work/average.py" "$work/traced.png" "$work/super.png" "$k" || fail "supersample $k of $size is not the average of $traced"
done <<'CASES'
2 150x100 300x200 --plot 0 --bands 64 --palette ocean
3 101x67 303x201 --julia -0.8,0.156 --window -1.6,1.6,-0.9,0.9 --palette fire --bands 40 --logged
4 90x70 360x280 --window -0.7455,-0.7415,0.1299,0.1330 --max-iter 1000 --threads 3
CASES

# The contour picture is kept in $TMPDIR: where it cannot be, one line, status 1, no picture.
TMPDIR="$work/missing" "$render" --size 64x64 --compare --diff-png "$work/nodiff.png" >/dev/null 2>"$work/spool.err"
status=$?
[ "$status" -eq 1 ] || fail "an unusable TMPDIR gave status $status"
[ "$(wc -l <"$work/spool.err")" -eq 1 ] || fail "an unusable TMPDIR: $(cat "$work/spool.err")"
[ -e "$work/nodiff.png" ] && fail "an unusable TMPDIR left a difference picture"

# JSON: the view in decimal strings of 21 significant digits, tiles and threads.
"$render" --center -0.75,0.1 --span 0.05 --size 300x200 --threads 2 --json >"$work/view.json" || fail "json"
"$json" "$work/view.json" >/dev/null || fail "the JSON is not strict JSON"
python3 -c "
import json, sys
from decimal import Decimal
j = json.load(open('$work/view.json'))
assert j['width'] == 300 and j['height'] == 200 and j['threads'] == 2 and j['tiles'] > 1, j
assert all(isinstance(v, str) for v in j['window']) and len(Decimal(j['window'][0]).as_tuple().digits) == 21, j
assert abs((Decimal(j['window'][0]) + Decimal(j['window'][1])) / 2 + Decimal('0.75')) < Decimal('1e-20'), j
assert j['julia'] is None and j['points_calculated'] < 300 * 200, j
" || fail "the JSON: $(cat "$work/view.json")"

# Waits until the render in the background ($pid) has opened its PNG, and so taken its signals.
started() {
  for _ in $(seq 200); do
    ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$work/" && return 0
    sleep 0.05
  done
  return 1
}

# A signal ends a deep view at once: status 128 + the signal and no file, nothing left beside it.
# Job control, so that the background run has SIGINT as a foreground one would.
set -m
for signal in INT TERM; do
  "$render" --center 0.25,0 --span 1e-3 --size 400x400 --max-iter 1073741824 --png "$work/deep.png" >/dev/null 2>&1 &
  pid=$!
  started || fail "SIG$signal: the render did not start"
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$expected" ] || fail "SIG$signal gave status $status, not $expected"
  [ -n "$(ls -A "$work" | grep -e deep -e '^\.korvane')" ] && fail "SIG$signal left a file: $(ls -A "$work")"
done
set +m

# A SIGINT that the run was started to ignore, as a script's background jobs are, is left alone.
"$render" --plot 0 --size 1500x1000 --scan --threads 1 --png "$work/ignored.png" >/dev/null 2>&1 &
pid=$!
started || fail "the render with SIGINT ignored did not start"
kill -INT "$pid" 2>/dev/null
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "an ignored SIGINT gave status $status"
[ -s "$work/ignored.png" ] || fail "an ignored SIGINT left no picture"
rm -f "$work/ignored.png"

# Memory grows with the width, not the height: a view several times as tall, on eight threads,
# peaks within a tenth of the short one, also with its counts and compared with its scan.
# (AddressSanitizer's quarantine keeps what is freed.)
if ! ldd "$render" 2>/dev/null | grep -q libasan; then
  peak() {
    "$render" --max-iter 8 --threads 8 "$@" --json |
      python3 -c "import json, sys; print(json.load(sys.stdin)['peak_memory_bytes'])"
  }
  while read -r low tall how; do
    # shellcheck disable=SC2086
    short=$(peak --size "$low" $how "$work/wide.png")
    # shellcheck disable=SC2086
    high=$(peak --size "$tall" $how "$work/wide.png")
    [ "$high" -le $((short + short / 10)) ] || fail "$how: $tall peaks at $high bytes, $low at $short"
  done <<'CASES'
65535x1024 65535x8192 --png
65535x1024 65535x8192 --counts /dev/null --png
65535x1024 65535x4096 --compare --diff-png
16383x256 16383x2048 --supersample 4 --bands 200 --png
CASES
  rm -f "$work/wide.png"
fi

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
