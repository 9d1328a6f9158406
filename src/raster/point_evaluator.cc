/*
 * Books one pixel's escape result: counts its steps, marks it done and paints it.
 */
#include "raster/point_evaluator.hh"

namespace korvane {

int16_t PointEvaluator::record(uint16_t byte_index, uint8_t bit, Escape escape)
{
    m_iterations += escape.steps;
    m_raster.mark_done(byte_index, bit);
    const uint32_t count = escape.count;
    // With a limit of 100, a count of 100 still gets a band colour; 101 is inside.
    if (count > m_max_iter) {
        m_raster.mark_inside(byte_index, bit);
        m_raster.plot_point(byte_index, bit, inside_color);
        return inside_code;
    }

    const uint8_t color = m_colors.color_of(count);
    m_raster.plot_point(byte_index, bit, color);
    return color;
}

}  // namespace korvane
