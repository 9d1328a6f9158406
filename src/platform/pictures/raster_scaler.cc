/*
 * Resizes a picture of palette indices by picking source pixels, never mixing them. scale works
 * out the source column for each target column, then fills its own buffer row by row and returns
 * an image that refers to it.
 */
#include "platform/pictures/raster_scaler.hh"

#include <algorithm>

namespace korvane {

namespace {

// The source index under the centre of target index i, of n target and source_n source cells.
int source_under_centre(int i, int n, int source_n)
{
    // The centre i + 1/2 is doubled to stay in whole numbers: 4 source cells on 2 targets give 1
    // and 3. The result stays below source_n, as 2i + 1 is less than 2n.
    return static_cast<int>((int64_t{2} * i + 1) * source_n / (int64_t{2} * n));
}

}  // namespace

PixelSize RasterScaler::fit(PixelSize box)
{
    // The tighter side decides: 1000 x 600 holds min(250, 200) units, so 800 x 600.
    const int units = std::max(0, std::min(box.width / 4, box.height / 3));
    return {units * 4, units * 3};
}

IndexedImage RasterScaler::scale_to_fit(const IndexedImage& source, PixelSize box)
{
    return scale(source, fit(box));
}

IndexedImage RasterScaler::scale(const IndexedImage& source, PixelSize size)
{
    if (size.width <= 0 || size.height <= 0 || source.width <= 0 || source.height <= 0)
        return {};
    m_source_columns.resize(static_cast<size_t>(size.width));
    for (int x = 0; x < size.width; ++x)
        m_source_columns[static_cast<size_t>(x)] = source_under_centre(x, size.width, source.width);

    m_pixels.resize(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
    uint8_t* out = m_pixels.data();
    for (int y = 0; y < size.height; ++y) {
        const uint8_t* row = source.pixels.data() +
                             static_cast<size_t>(source_under_centre(y, size.height, source.height)) *
                                 static_cast<size_t>(source.width);
        for (const int column : m_source_columns)
            *out++ = row[column];
    }
    return {size.width, size.height, m_pixels, source.palette};
}

}  // namespace korvane
