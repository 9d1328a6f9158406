#pragma once

#include <cstdint>

#include "plots/coordinate_tables.hh"
#include "raster/color_table.hh"
#include "raster/plot_raster.hh"

namespace korvane {

// Iterates z <- z^2 + c for one pixel, records and paints the result.
class PointEvaluator {
public:
    PointEvaluator(const CoordinateTables& tables, const ColorTable& colors, PlotRaster& raster,
                   uint32_t max_iter)
        : m_tables(tables), m_colors(colors), m_raster(raster), m_max_iter(max_iter)
    {
    }

    // The pixel's color_code: 1..15 for an escaped point, inside_code for one that reached max_iter.
    int16_t evaluate_point(uint16_t byte_index, uint8_t bit);

    // z <- z^2 + c steps taken so far, by every evaluation.
    uint64_t iterations() const { return m_iterations; }
    uint32_t max_iter() const { return m_max_iter; }
    void set_max_iter(uint32_t max_iter) { m_max_iter = max_iter; }

private:
    const CoordinateTables& m_tables;
    const ColorTable& m_colors;
    PlotRaster& m_raster;
    uint32_t m_max_iter;
    uint64_t m_iterations = 0;
};

// The escape count of c, or max_iter + 1 for a point that never escaped within max_iter steps.
// All of it in x87 extended precision, with nothing rounded to double on the way.
uint32_t escape_count(long double cr, long double ci, uint32_t max_iter);

}  // namespace korvane
