/*
 * Turns pixels of a preset plot into plane points for benchmarks, and adds up what their iteration
 * costs. Each point function sets up a plot of its own, takes coordinates through an evaluator
 * built on that plot's tables, and returns plain values that outlive both.
 */
#include "bench_points.hh"

#include <algorithm>
#include <memory>

#include "raster/point_evaluator.hh"
#include "strategies/plot.hh"
#include "strategies/plot_hooks.hh"

namespace korvane {

namespace {

// A plot set up for its own window, only to map pixels to the plane.
class PlotGeometry {
public:
    explicit PlotGeometry(int16_t plot) : m_plot(std::make_unique<Plot>(m_hooks))
    {
        const plot_preset& preset = preset_table[static_cast<size_t>(plot)];
        m_plot->set_up(View{preset.x_max, preset.x_min, preset.y_max, preset.y_min}, preset.iterations,
                       ColorScheme::cyclic, screen_width, largest_screen_height);
        m_evaluator = std::make_unique<PointEvaluator>(m_plot->tables(), m_plot->colors(), *m_scratch,
                                                       preset.iterations);
    }

    // The evaluator takes a byte offset into the raster and a pixel within that byte: column 639
    // of row 0 is byte 79, pixel 7.
    PlanePoint at(int column, int row) const
    {
        return m_evaluator->point_of(static_cast<uint16_t>(row * bytes_per_row + column / 8),
                                     static_cast<uint8_t>(column % 8));
    }

private:
    // Declared before m_plot, whose constructor takes it; members are destroyed in reverse, so the
    // evaluator goes before the plot and scratch raster it was built from.
    UninterruptedHooks m_hooks;
    std::unique_ptr<Plot> m_plot;
    std::unique_ptr<PlotRaster> m_scratch = std::make_unique<PlotRaster>();  // the evaluator records nothing here
    std::unique_ptr<PointEvaluator> m_evaluator;
};

}  // namespace

std::vector<PlanePoint> border_ring_points(int16_t plot)
{
    const PlotGeometry geometry(plot);
    constexpr int last_column = screen_width - 1;
    constexpr int last_row = largest_screen_height - 1;
    std::vector<PlanePoint> points;
    for (int column = 0; column <= last_column; ++column) {
        points.push_back(geometry.at(column, 0));
        points.push_back(geometry.at(column, last_row));
    }
    // The first loop took the corners, so rows 1 to 478 remain and no pixel comes twice: 2 * 640 +
    // 2 * 478 = 2236 points.
    for (int row = 1; row < last_row; ++row) {
        points.push_back(geometry.at(0, row));
        points.push_back(geometry.at(last_column, row));
    }
    return points;
}

std::vector<PlanePoint> row_points(int16_t plot, int row)
{
    const PlotGeometry geometry(plot);
    std::vector<PlanePoint> points;
    for (int column = 0; column < screen_width; ++column)
        points.push_back(geometry.at(column, row));
    return points;
}

uint32_t preset_max_iter(int16_t plot)
{
    return preset_table[static_cast<size_t>(plot)].iterations;
}

uint64_t steps_of(const std::vector<uint32_t>& counts, uint32_t max_iter)
{
    uint64_t steps = 0;
    // A count above the limit costs only the limit: 3 and 257 at limit 256 add up to 259.
    for (uint32_t count : counts)
        steps += std::min(count, max_iter);
    return steps;
}

}  // namespace korvane
