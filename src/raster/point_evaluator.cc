#include "raster/point_evaluator.hh"

namespace korvane {

int16_t PointEvaluator::record(uint16_t byte_index, uint8_t bit, Escape escape)
{
    m_iterations += escape.steps;
    m_raster.mark_done(byte_index, bit);
    const uint32_t count = escape.count;
    if (count > m_max_iter) {
        m_raster.mark_inside(byte_index, bit);
        m_raster.plot_pixel(byte_index, bit_mask[bit], inside_color);
        return inside_code;
    }

    // Counts beyond the table are halved into 2048..4095.
    uint32_t k = count;
    while (k >= color_table_size)
        k >>= 1;
    const uint8_t color = m_colors.color_of_count[k];
    m_raster.plot_pixel(byte_index, bit_mask[bit], color);
    return color;
}

}  // namespace korvane
