#pragma once

#include <cstdint>

#include "raster/point_evaluator.hh"
#include "strategies/plot_hooks.hh"

namespace korvane {

// The run counters that the report shows.
struct RunCounters {
    int32_t points_calculated = 0;
    int32_t points_at_max_iter = 0;
};

// What a strategy works with: the raster, the evaluator, the counters and the hooks.
class PlotContext {
public:
    PlotContext(PlotRaster& raster, PointEvaluator& evaluator, RunCounters& counters, PlotHooks& hooks,
                const CoordinateTables& tables)
        : raster(raster), hooks(hooks), m_evaluator(evaluator), m_counters(counters)
    {
        set_limits(tables);
    }

    void set_limits(const CoordinateTables& tables)
    {
        max_y = tables.max_y;
        last_byte = tables.last_byte;
    }

    // One evaluation as every strategy counts it; ticks the hooks every so much work.
    int16_t evaluate(uint16_t byte_index, uint8_t bit)
    {
        const uint64_t before = m_evaluator.iterations();
        const int16_t code = m_evaluator.evaluate_point(byte_index, bit);
        ++m_counters.points_calculated;
        if (code == inside_code)
            ++m_counters.points_at_max_iter;
        m_work_since_tick += m_evaluator.iterations() - before + 1;
        if (m_work_since_tick >= work_per_tick) {
            m_work_since_tick = 0;
            hooks.tick();
        }
        return code;
    }

    PlotRaster& raster;
    PlotHooks& hooks;
    int16_t max_y = 0;
    uint16_t last_byte = 0;

private:
    // About a millisecond of iterating; evaluations that escape at once count one unit each.
    static constexpr uint64_t work_per_tick = uint64_t{1} << 19;

    PointEvaluator& m_evaluator;
    RunCounters& m_counters;
    uint64_t m_work_since_tick = 0;
};

}  // namespace korvane
