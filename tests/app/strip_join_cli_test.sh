#!/usr/bin/env bash
# korvane-render's strips of rows and their join as a script uses them: strips joined are the
# whole render's file, byte for byte, however the picture is cut; every part that does not
# belong is refused with status 2, naming it, and nothing is written.
set -u
render=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Renders the view in the strips between the cuts and joins them; the join must be the whole.
# At 1000x700 the tiles are 64 pixels: the tile rows give rows 0..63, 64..127, ...
while IFS='|' read -r view cuts; do
  # shellcheck disable=SC2086
  "$render" $view --png whole.png >/dev/null || fail "$view: the whole render"
  read -ra rows <<<"$cuts"
  parts=()
  for ((i = 0; i + 1 < ${#rows[@]}; i++)); do
    # shellcheck disable=SC2086
    "$render" $view --rows "${rows[i]}:${rows[i + 1]}" --threads 3 --png "part$i.png" >/dev/null ||
      fail "$view: rows ${rows[i]}:${rows[i + 1]}"
    parts+=("part$i.png")
  done
  "$render" --join joined.png "${parts[@]}" || fail "$view: the join of $cuts"
  cmp -s whole.png joined.png || fail "$view: the join of $cuts is not the whole render's file"
  rm -f part*.png joined.png whole.png
done <<'CASES'
--plot 12 --size 1000x700|0 350 700
--plot 12 --size 1000x700|0 64 128 192 256 320 384 448 512 576 640 700
--plot 12 --size 1000x700|0 1 2 63 64 65 698 699 700
--plot 12 --size 1000x700|0 100 333 334 500 700
--plot 12 --size 1000x700 --max-iter 200000|0 640 700
--julia -0.8,0.156 --window -1.6,1.6,-0.9,0.9 --size 701x403 --logged|0 200 403
--plot 30 --size 600x400 --scan|0 7 400
--size 1x5|0 1 2 3 4 5
--plot 12 --size 500x350 --supersample 2|0 175 350
--plot 12 --size 500x350 --supersample 3 --palette fire --bands 64|0 1 11 100 101 349 350
--plot 12 --size 700x120 --supersample 4 --logged|0 8 9 10 64 120
--julia -0.8,0.156 --window -1.6,1.6,-0.9,0.9 --size 37x23 --supersample 3|0 1 2 3 13 23
CASES

# Strips and the join through standard output.
view="--plot 12 --size 1000x700"
# shellcheck disable=SC2086
{
  "$render" $view --png whole.png >/dev/null &&
    "$render" $view --rows 0:300 --png a.png >/dev/null &&
    "$render" $view --rows 300:450 --png - >b.png 2>/dev/null &&
    "$render" $view --rows 450:700 --png c.png --json >c.json &&
    "$render" --join - a.png b.png c.png >joined.png
} || fail "strips and a join through standard output"
cmp -s whole.png joined.png || fail "the join to standard output is not the whole render's file"
python3 -c "
import json
j = json.load(open('c.json'))
assert j['rows'] == [450, 700] and j['height'] == 700 and j['width'] == 1000, j
" || fail "a strip's JSON: $(cat c.json)"

# Parts that do not belong. Each file is a strip of the same view unless its name says otherwise.
# shellcheck disable=SC2086
{
  "$render" $view --max-iter 1000 --rows 300:450 --png limit.png >/dev/null &&
    "$render" --plot 12 --size 1000x701 --rows 300:450 --png size.png >/dev/null &&
    "$render" $view --logged --rows 300:450 --png logged.png >/dev/null &&
    "$render" $view --scan --rows 300:450 --png scan.png >/dev/null &&
    "$render" $view --supersample 2 --rows 300:450 --png supersampled.png >/dev/null
} || fail "the strips of other pictures"
head -c 2000 b.png >cut.png
echo "not a picture" >text.png
mkfifo pipe.png
ln -s b.png b-link.png
ln b.png b-second-name.png
# The same bytes but one: in the picture data, or in the note's limit (each chunk's CRC made good),
# or in a chunk's CRC; the picture data a row short or a row long; a second end; the strip's note
# on a 16-bit grey picture.
python3 - <<'PY' || fail "the damaged strips"
import struct, zlib
data = open('b.png', 'rb').read()
def chunks(png):
    pos = 8
    while pos < len(png):
        length, = struct.unpack('>I', png[pos:pos + 4])
        yield png[pos + 4:pos + 8], png[pos + 8:pos + 8 + length]
        pos += 12 + length
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
def mended(changed):
    return changed[:8] + b''.join(chunk(kind, body) for kind, body in chunks(changed))
def with_rows(rows):
    head = b''.join(chunk(k, b) for k, b in chunks(data) if k not in (b'IDAT', b'IEND'))
    return data[:8] + head + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')
idat = data.index(b'IDAT') + 400
open('flipped.png', 'wb').write(mended(data[:idat] + bytes([data[idat] ^ 0x20]) + data[idat + 1:]))
open('edited.png', 'wb').write(mended(data.replace(b'limit 2048', b'limit 2049')))
crc = data.index(b'IDAT') + 4 + struct.unpack('>I', data[data.index(b'IDAT') - 4:data.index(b'IDAT')])[0]
open('crc.png', 'wb').write(data[:crc] + bytes([data[crc] ^ 0x20]) + data[crc + 1:])
rows = zlib.decompress(b''.join(body for kind, body in chunks(data) if kind == b'IDAT'))
row = len(rows) // 150
open('short.png', 'wb').write(with_rows(rows[:-row]))
open('long.png', 'wb').write(with_rows(rows + rows[-row:]))
open('twice.png', 'wb').write(data + data[-12:])
note = next(body for kind, body in chunks(data) if kind == b'tEXt' and body.startswith(b'korvane-band'))
open('grey.png', 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1000, 150, 16, 0, 0, 0, 0)) +
                             chunk(b'tEXt', note) + chunk(b'IDAT', zlib.compress(bytes(150 * 2001))) + chunk(b'IEND', b''))
PY
for part in a b c; do cp "$part.png" "$part.kept"; done

# Each case joins into out.png unless it gives OUT; nothing is written, and no part changes.
while IFS='|' read -r parts named says output; do
  # shellcheck disable=SC2086
  "$render" --join "${output:-out.png}" $parts >out 2>err </dev/null
  status=$?
  [ "$status" -eq 2 ] || fail "'$parts' exits with $status, not 2"
  [ "$(wc -l <err)" -eq 1 ] || fail "'$parts' does not say one line: $(cat err)"
  grep -q "^korvane-render: $named: .*$says" err || fail "'$parts' does not name $named and say '$says': $(cat err)"
  [ -s out ] && fail "'$parts' wrote to standard output"
  [ -n "$(ls -A | grep -e '^out.png$' -e '^\.korvane')" ] && fail "'$parts' left $(ls -A | grep -e out.png -e korvane)"
  for part in a b c; do cmp -s "$part.png" "$part.kept" || fail "'$parts' into ${output:-out.png} changed $part.png"; done
done <<'CASES'
a.png c.png|c.png|no part has rows 300 to 449
a.png b.png|b.png|no part has rows 450 to 699
b.png c.png|b.png|no part has rows 0 to 299
a.png a.png b.png c.png|a.png|overlap the rows 0:300 of a.png
a.png b.png c.png c.png|c.png|overlap
b.png a.png c.png|b.png|top down
a.png c.png b.png|c.png|top down
a.png limit.png c.png|limit.png|another picture than a.png: its limit differs
a.png size.png c.png|size.png|another picture than a.png: its size differs
a.png logged.png c.png|logged.png|another picture than a.png: its colours differ
a.png scan.png c.png|scan.png|another picture than a.png: its strategy differs
a.png cut.png c.png|cut.png|cut short
a.png text.png c.png|text.png|not a PNG
whole.png|whole.png|no note of its rows
a.png missing.png c.png|missing.png|cannot read it
a.png flipped.png c.png|flipped.png|damaged
a.png edited.png c.png|edited.png|band note is damaged
a.png b.png c.png|b.png|also the join's output b.png, which the join would replace|b.png
a.png b.png c.png|b.png|also the join's output ./b.png|./b.png
a.png b.png c.png|b.png|also the join's output b-link.png|b-link.png
a.png b.png c.png|b.png|also the join's output b-second-name.png|b-second-name.png
a.png flipped.png c.png|flipped.png|damaged|-
a.png crc.png c.png|crc.png|damaged: .*CRC|-
a.png short.png c.png|short.png|damaged|-
a.png long.png c.png|long.png|damaged|-
a.png twice.png c.png|twice.png|goes on after its end|-
a.png grey.png c.png|grey.png|it is a 16-bit grey PNG, not a band|-
a.png pipe.png c.png|pipe.png|it is a pipe, not a regular file
a.png supersampled.png c.png|supersampled.png|another picture than a.png: its supersample differs
CASES
# A part through a pipe, and standard output that is a part.
printf x | "$render" --join out.png a.png /dev/stdin c.png 2>err
[ $? -eq 2 ] && grep -q "/dev/stdin: it is a pipe, not a regular file" err || fail "a piped part: $(cat err)"
"$render" --join - a.png b.png c.png >>b.png 2>err
[ $? -eq 2 ] && grep -q "b.png: it is also the join's output (standard output)" err || fail "a join into a part on standard output: $(cat err)"
cmp -s b.png b.kept || fail "a join into a part on standard output changed it"

# A strip with hundreds of compressed text chunks, each 7.9 MB inflated, costs the join no more
# memory than the strip without them: only the note is read of them. Peak memory in KiB, of a
# run that must succeed.
peak() {
  python3 -c '
import os, sys
pid = os.fork()
if pid == 0:
    os.execv(sys.argv[1], sys.argv[1:])
_, status, usage = os.wait4(pid, 0)
print(usage.ru_maxrss if os.waitstatus_to_exitcode(status) == 0 else "failed")' "$@"
}
python3 - <<'PY' || fail "the strip with many text chunks"
import struct, zlib
data = open('b.png', 'rb').read()
comment = b'Comment\0\0' + zlib.compress(b'text ' * 1_580_000, 9)
chunk = struct.pack('>I', len(comment)) + b'zTXt' + comment + struct.pack('>I', zlib.crc32(b'zTXt' + comment))
open('chunky.png', 'wb').write(data[:33] + 200 * chunk + data[33:])
PY
plain=$(peak "$render" --join joined.png a.png b.png c.png)
chunky=$(peak "$render" --join joined.png a.png chunky.png c.png)
cmp -s whole.png joined.png || fail "the strip with many text chunks does not join into the whole picture"
[ "$plain" != failed ] && [ "$chunky" != failed ] && [ "$chunky" -le $((plain + 16384)) ] ||
  fail "the strip with many text chunks takes $chunky KiB to join, the strip without them $plain KiB"
rm -f joined.png

# Arguments that do not go together: status 2 and one line; a join's file that cannot be
# written: status 1.
while IFS='|' read -r arguments says; do
  # shellcheck disable=SC2086
  "$render" $arguments >out 2>err
  status=$?
  [ "$status" -eq 2 ] || fail "'$arguments' exits with $status, not 2"
  grep -q -- "$says" err || fail "'$arguments' does not say '$says': $(cat err)"
  [ -e out.png ] && fail "'$arguments' left out.png"
done <<'CASES'
--join out.png|needs the parts
--join out.png a.png b.png c.png --threads 2|alone
--plot 3 --join out.png a.png b.png c.png|alone
a.png b.png|unknown argument 'a.png'
--size 10x10 --rows 0:5 --compare|leave out --compare
--join --json a.png b.png c.png|./--json names a file
CASES
[ -e ./--json ] && fail "a file named --json was made"
"$render" --join missing/out.png a.png b.png c.png 2>err
status=$?
[ "$status" -eq 1 ] || fail "an output that cannot be written gives status $status, not 1"
grep -q "cannot write missing/out.png" err || fail "an output that cannot be written: $(cat err)"

[ "$failures" -eq 0 ] && echo "strips and their join: all passed"
exit $((failures > 0))
