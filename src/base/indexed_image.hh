#pragma once

#include <cstdint>
#include <span>

#include "base/palette.hh"
#include "base/pixel_size.hh"

namespace korvane {

// A picture of palette indices, one byte a pixel, row after row from the top.
struct IndexedImage {
    PixelSize size;
    std::span<const uint8_t> pixels;
    std::span<const Rgb> palette = default_palette;  // at most 256 colours
};

}  // namespace korvane
