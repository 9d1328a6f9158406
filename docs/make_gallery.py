#!/usr/bin/env python3
"""Makes docs/gallery.md: every preset plot as a thumbnail beside its comparison figures.

Usage: docs/make_gallery.py [path to korvane-render]
The pictures come from korvane-render --png; each thumbnail is the picture shrunk four
times, every 4x4 block of pixels averaged.
"""

import json
import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RENDER = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "src", "app", "korvane-render")
SHRINK = 4


def read_indexed_png(path):
    """Width, height, palette (RGB triples) and rows of palette indices of a 4- or 8-bit indexed PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette = 8, b"", []
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth in (4, 8) and colour == 3, "expected a 4- or 8-bit indexed picture"
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 1] if x else 0
            up, up_left = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - up_left
                best = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - up_left), 2, up_left))[2]
                line[x] = (line[x] + best) & 255
        if depth == 4:
            rows.append(bytearray(line[x // 2] >> (4 - 4 * (x % 2)) & 15 for x in range(width)))
        else:
            rows.append(line)
        previous = line
    return width, height, palette, rows


def write_rgb_png(path, width, height, pixels):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\x00" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def thumbnail(source, target):
    width, height, palette, rows = read_indexed_png(source)
    small_w, small_h = width // SHRINK, height // SHRINK
    pixels = bytearray()
    for y in range(small_h):
        for x in range(small_w):
            total = [0, 0, 0]
            for dy in range(SHRINK):
                row = rows[y * SHRINK + dy]
                for dx in range(SHRINK):
                    rgb = palette[row[x * SHRINK + dx]]
                    for c in range(3):
                        total[c] += rgb[c]
            pixels += bytes(t // (SHRINK * SHRINK) for t in total)
    write_rgb_png(target, small_w, small_h, pixels)


def main():
    figures = json.loads(subprocess.check_output([RENDER, "--compare", "--plot", "all", "--json"]))["plots"]
    lines = [
        "# Gallery: the 35 plots",
        "",
        "Each plot as its contour plot draws it, with what the contour plot cost beside what the",
        "complete scan of the same plot cost, and how many pixels of the finished contour picture",
        "differ from the scan. Made by `docs/make_gallery.py` with korvane-render on the machine of",
        "[performance.md](performance.md); the seconds vary from run to run, the counts never do.",
        "",
        "| plot | picture | max_iter | points (contour / scan) | screen evaluated | iterations (contour / scan) | seconds (contour / scan) | speed-up | differing pixels |",
        "|---|---|---|---|---|---|---|---|---|",
    ]
    with tempfile.TemporaryDirectory() as work:
        for row in figures:
            plot = row["plot"]
            picture = os.path.join(work, "plot.png")
            subprocess.check_call([RENDER, "--plot", str(plot), "--png", picture], stdout=subprocess.DEVNULL)
            name = "plot%02d.png" % plot
            thumbnail(picture, os.path.join(HERE, "gallery", name))
            contour, scan = row["contour"], row["scan"]
            lines.append(
                "| %d | ![plot %d](gallery/%s) | %d | %d / %d | %.1f %% | %d / %d | %.3f / %.3f | %.1fx | %d (%.2f %%) |"
                % (plot, plot, name, row["max_iter"], contour["points_calculated"], scan["points_calculated"],
                   row["evaluated_percent"], contour["iterations"], scan["iterations"], contour["seconds"],
                   scan["seconds"], row["speed_up"], row["differing_pixels"], row["differing_percent"]))
    lines += ["", "To see where a contour plot goes wrong: `korvane-render --compare --plot N --diff-png F`.", ""]
    with open(os.path.join(HERE, "gallery.md"), "w") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    main()
