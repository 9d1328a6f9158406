#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "base/palette.hh"
#include "base/pixel_size.hh"

namespace korvane {

// The shape of a pixel as pHYs gives it: pixels per unit across and down, the unit unknown,
// so only their ratio counts. Pixels twice as tall as wide are {2, 1}.
struct PixelAspect {
    uint32_t across = 1;
    uint32_t down = 1;
};

// A PNG's picture: its size, its colours and the shape of its pixels (none: square). Indexed,
// or truecolour: then three bytes a pixel, red, green and blue, and no palette.
struct PngFormat {
    PixelSize size;
    std::span<const Rgb> palette;  // 1..256 colours
    std::optional<PixelAspect> aspect;
    bool truecolour = false;

    // Up to 16 colours go two pixels a byte.
    int bit_depth() const { return !truecolour && palette.size() <= 16 ? 4 : 8; }
    // The bytes of a pixel as a row of the picture gives them: an index, or a colour.
    size_t pixel_bytes() const { return truecolour ? 3 : 1; }
    // A row as the compressed stream holds it: its filter byte, then the packed pixels.
    size_t row_bytes() const
    {
        return 1 + (size_t{size.width} * pixel_bytes() * static_cast<size_t>(bit_depth()) + 7) / 8;
    }
};

}  // namespace korvane
