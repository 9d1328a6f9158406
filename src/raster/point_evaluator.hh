#pragma once

#include <algorithm>
#include <cstdint>

#include "plots/coordinate_tables.hh"
#include "raster/color_table.hh"
#include "raster/escape_count.hh"
#include "raster/plot_raster.hh"

namespace korvane {

// Iterates z <- z^2 + c for a pixel, then records and paints the result.
class PointEvaluator {
public:
    PointEvaluator(const CoordinateTables& tables, const ColorTable& colors, PlotRaster& raster,
                   uint32_t max_iter)
        : m_tables(tables), m_colors(colors), m_raster(raster), m_max_iter(max_iter)
    {
    }

    // The pixel's color_code: 1..15 for an escaped point, inside_code for one that reached max_iter.
    int16_t evaluate_point(uint16_t byte_index, uint8_t bit)
    {
        const PlanePoint c = point_of(byte_index, bit);
        const uint32_t count = escape_count(c.re, c.im, m_max_iter);
        return record(byte_index, bit, Escape{count, std::min(count, m_max_iter)});
    }

    // The two halves of evaluate_point, for callers that work out several pixels at once.
    PlanePoint point_of(uint16_t byte_index, uint8_t bit) const
    {
        const unsigned row = byte_index / bytes_per_row;
        const unsigned byte_col = byte_index % bytes_per_row;
        return PlanePoint{static_cast<long double>(m_tables.x_of_byte[byte_col]) + m_tables.x_of_bit[bit],
                          m_tables.y_of_row[row]};
    }
    int16_t record(uint16_t byte_index, uint8_t bit, Escape escape)
    {
        return record(byte_index, bit, escape.steps, code_of(escape));
    }
    // The same for an escape whose code is known: only its steps are still needed.
    int16_t record(uint16_t byte_index, uint8_t bit, uint32_t steps, int16_t code)
    {
        m_iterations += steps;
        m_raster.mark_done(byte_index, bit);
        if (code == inside_code) {
            m_raster.mark_inside(byte_index, bit);
            m_raster.plot_point(byte_index, bit, inside_color);
        } else {
            m_raster.plot_point(byte_index, bit, static_cast<uint8_t>(code));
        }
        return code;
    }
    // The color_code that record gives an escape.
    int16_t code_of(Escape escape) const
    {
        return escape.count > m_max_iter ? inside_code : int16_t{m_colors.color_of(escape.count)};
    }

    // z <- z^2 + c steps taken so far, by every evaluation.
    uint64_t iterations() const { return m_iterations; }
    uint32_t max_iter() const { return m_max_iter; }
    void set_max_iter(uint32_t max_iter) { m_max_iter = max_iter; }
    void add_iterations(uint64_t steps) { m_iterations += steps; }

private:
    const CoordinateTables& m_tables;
    const ColorTable& m_colors;
    PlotRaster& m_raster;
    uint32_t m_max_iter;
    uint64_t m_iterations = 0;
};

}  // namespace korvane
