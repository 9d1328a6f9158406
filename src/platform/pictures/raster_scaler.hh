#pragma once

#include <cstdint>
#include <vector>

#include "base/indexed_image.hh"
#include "base/pixel_size.hh"

namespace korvane {

// Brings the raster to the size a screen shows it at, by nearest neighbour, so that every
// pixel keeps one of the 16 colours. The picture is always shown at 4:3, the shape of the
// monitor, whatever its own shape: 640x350 pixels were never square.
class RasterScaler {
public:
    // The largest size of exactly 4:3 that the box holds; 0 x 0 when it holds none.
    static PixelSize fit(PixelSize box);

    // The picture at the box's largest 4:3 size; empty when the box holds none.
    IndexedImage scale_to_fit(const IndexedImage& source, PixelSize box);
    // The picture at exactly this size: each pixel takes the source pixel under its centre.
    // The result lives in this scaler until the next call.
    IndexedImage scale(const IndexedImage& source, PixelSize size);

private:
    std::vector<uint8_t> m_pixels;
    std::vector<uint32_t> m_source_columns;
};

}  // namespace korvane
