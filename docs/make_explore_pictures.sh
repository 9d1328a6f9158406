#!/usr/bin/env bash
# Makes the README's zoom sequence: the explorer in xterm as a VT340 (sixel), under a virtual
# X server, at four views on the way into the seahorse valley, each grabbed once its picture
# is whole. Needs Xvfb, xterm, xwd and python3, and a build in build/.
#   docs/make_explore_pictures.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
korvane="$root/build/src/app/korvane"
relay="$root/build/tests/pty_relay"
work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

views=(
  "--plot 0"
  "--center -0.7436438870371,0.1318259042053 --span 0.05 --max-iter 512"
  "--center -0.7436438870371,0.1318259042053 --span 0.002 --max-iter 1024"
  "--center -0.7436438870371,0.1318259042053 --span 0.00008 --max-iter 2048"
)
number=0
for view in "${views[@]}"; do
  number=$((number + 1))
  rm -f "$work/output" "$work/status"
  mkfifo "$work/keys" 2>/dev/null || true
  # shellcheck disable=SC2086 # the view is words
  env -u TMUX -u COLORTERM -u KORVANE_GRAPHICS xterm -ti vt340 -title korvane-explore -geometry 100x40+0+0 \
    -bg black -fg white -e "$relay" "$work" "$korvane" --explore $view >/dev/null 2>&1 &
  terminal=$!
  # The status of a whole picture tells its points, in full or in brief.
  until grep -aqE " points \(|% evaluated" "$work/output" 2>/dev/null; do sleep 0.1; done
  sleep 1
  xwd -silent -nobdrs -name korvane-explore >"$work/shot.xwd"
  python3 - "$work/shot.xwd" "$root/docs/images/explore-$number.png" <<'PYTHON'
# A 32-bit true-colour XWD screenshot as an RGB PNG.
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
size, width, height, order, line = header[0], header[4], header[5], header[7], header[12]
masks, colours = header[14:17], header[19]
start = size + colours * 12
rows = []
for y in range(height):
    row = bytearray(b"\0")
    for x in range(width):
        at = start + y * line + x * 4
        pixel = struct.unpack("<I" if order == 0 else ">I", data[at:at + 4])[0]
        for mask in masks:
            shift = (mask & -mask).bit_length() - 1
            row.append((pixel & mask) >> shift)
    rows.append(bytes(row))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
open(sys.argv[2], "wb").write(png)
PYTHON
  printf q >"$work/keys"
  wait "$terminal" || true
done
echo "docs/images/explore-1.png .. explore-$number.png"
