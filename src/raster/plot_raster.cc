/*
 * Repaints inside points in colour 0 and gathers palette pixels into planar screen bytes.
 */
#include "raster/plot_raster.hh"

namespace korvane {

void PlotRaster::blacken_inside()
{
    // Each map byte serves directly as the pixel mask, sharing its bit order.
    for (uint32_t byte_index = 0; byte_index <= last_byte; ++byte_index)
        if (inside_map[byte_index] != 0)
            plot_pixel(static_cast<uint16_t>(byte_index), inside_map[byte_index], 0);
}

uint8_t PlotRaster::plane_byte(int plane, uint16_t byte_index) const
{
    uint8_t value = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (pixels[size_t{byte_index} * 8 + bit] & (1 << plane))
            value |= bit_mask[bit];
    return value;
}

}  // namespace korvane
