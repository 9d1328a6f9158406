#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// A size in pixels: of a picture, a tile, a trace, an image, a terminal's picture area.
struct PixelSize {
    uint32_t width = 0;
    uint32_t height = 0;

    // The pixels it holds.
    size_t area() const { return size_t{width} * height; }

    bool operator==(const PixelSize&) const = default;
};

}  // namespace korvane
