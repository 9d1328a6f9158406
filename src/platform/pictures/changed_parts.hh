#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/pixel_size.hh"

namespace korvane {

// A rectangle of a picture's pixels.
struct PixelRect {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const PixelRect&) const = default;
};

// How the parts line up: each starts at the top of a band of rows, ends after a whole
// number of height steps, and covers whole multiples of column_step.
struct PartGrid {
    uint32_t band_height = 1;
    uint32_t height_step = 1;
    uint32_t column_step = 1;
};

// Where a picture differs from the one drawn before it (of the same size; none drawn: all of
// it), as rectangles to draw again: each band's changed rows and columns, widened to the
// grid, and bands one under the other with the same columns joined. Within the picture, top
// to bottom.
std::vector<PixelRect> changed_parts(std::span<const uint8_t> before, std::span<const uint8_t> now, PixelSize size,
                                     PartGrid grid);

}  // namespace korvane
