#include "raster/point_evaluator.hh"

namespace korvane {

namespace {
constexpr float escape_limit = 4.0f;
}

uint32_t escape_count(long double cr, long double ci, uint32_t max_iter)
{
    long double zr = cr;
    long double zi = ci;
    for (uint32_t n = 0;; ++n) {
        const long double zr2 = zr * zr;
        const long double zi2 = zi * zi;
        // The escape test comes first: a point reaching s >= 4 after exactly max_iter
        // steps has escaped with n = max_iter.
        if (zr2 + zi2 >= escape_limit)
            return n;
        if (n >= max_iter)
            return max_iter + 1;
        const long double product = zi * zr;
        zi = (product + product) + ci;
        zr = (zr2 - zi2) + cr;
    }
}

int16_t PointEvaluator::evaluate_point(uint16_t byte_index, uint8_t bit)
{
    const unsigned row = byte_index / bytes_per_row;
    const unsigned byte_col = byte_index % bytes_per_row;
    const long double cr = static_cast<long double>(m_tables.x_of_byte[byte_col]) + m_tables.x_of_bit[bit];
    const long double ci = m_tables.y_of_row[row];

    const uint32_t count = escape_count(cr, ci, m_max_iter);
    m_raster.mark_done(byte_index, bit);
    if (count > m_max_iter) {
        m_iterations += m_max_iter;
        m_raster.mark_inside(byte_index, bit);
        m_raster.plot_pixel(byte_index, bit_mask[bit], inside_color);
        return inside_code;
    }

    m_iterations += count;
    uint32_t k = count;
    while (k >= color_table_size)
        k >>= 1;
    const uint8_t color = m_colors.color_of_count[k];
    m_raster.plot_pixel(byte_index, bit_mask[bit], color);
    return color;
}

}  // namespace korvane
