/*
 * Scales indexed pictures by picking source pixels, never mixing them, so the palette passes
 * through unchanged. The column lookup is worked out once per call and reused for each row.
 */
#include "platform/pictures/raster_scaler.hh"

#include <algorithm>

namespace korvane {

namespace {

// The source index under the centre of target index i, of n target and source_n source cells.
uint32_t source_under_centre(uint32_t i, uint32_t n, uint32_t source_n)
{
    // This is (i + 1/2) x source_n / n, doubled to stay in integers. Going from 2 to 4 gives 0, 0,
    // 1, 1; the result stays below source_n for i below n.
    return static_cast<uint32_t>((uint64_t{2} * i + 1) * source_n / (uint64_t{2} * n));
}

}  // namespace

PixelSize RasterScaler::fit(PixelSize box)
{
    // A box of 1000 x 700 holds 233 units, so 932 x 699.
    const uint32_t units = std::min(box.width / 4, box.height / 3);
    return {units * 4, units * 3};
}

IndexedImage RasterScaler::scale_to_fit(const IndexedImage& source, PixelSize box)
{
    return scale(source, fit(box));
}

IndexedImage RasterScaler::scale(const IndexedImage& source, PixelSize size)
{
    if (size.area() == 0 || source.size.area() == 0)
        return {};
    m_source_columns.resize(size.width);
    for (uint32_t x = 0; x < size.width; ++x)
        m_source_columns[x] = source_under_centre(x, size.width, source.size.width);

    m_pixels.resize(size.area());
    uint8_t* out = m_pixels.data();
    for (uint32_t y = 0; y < size.height; ++y) {
        const uint8_t* row =
            source.pixels.data() + size_t{source_under_centre(y, size.height, source.size.height)} * source.size.width;
        for (const uint32_t column : m_source_columns)
            *out++ = row[column];
    }
    return {size, m_pixels, source.palette};
}

}  // namespace korvane
