#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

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

    // For tables just built: the screen limits and each column's and row's coordinate.
    void set_limits(const CoordinateTables& tables)
    {
        max_y = tables.max_y;
        last_byte = tables.last_byte;
        take_coordinates();
    }

    // Pixels that depend on nothing of each other are worked out together, then recorded one
    // by one in their order: the same as evaluating them one after the other.
    void escapes(std::span<const pixel_ref> pixels, std::span<Escape> results);
    // The same on any thread, through points of the caller's; false when stop was set.
    bool escapes(std::span<const pixel_ref> pixels, std::span<Escape> results, std::span<PlanePoint> points,
                 const std::atomic<bool>* stop) const;
    int16_t record(pixel_ref pixel, Escape escape) { return record(pixel, escape.steps, code_of(escape)); }
    // The same for an escape whose code is known.
    int16_t record(pixel_ref pixel, uint32_t steps, int16_t code)
    {
        m_evaluator.record(pixel.byte_index, pixel.bit, steps, code);
        ++m_counters.points_calculated;
        if (code == inside_code)
            ++m_counters.points_at_max_iter;
        m_work_since_tick += steps + 1;
        if (m_work_since_tick >= work_per_tick) {
            m_work_since_tick = 0;
            hooks.tick();
        }
        return code;
    }
    int16_t code_of(Escape escape) const { return m_evaluator.code_of(escape); }

    // Inside points found by their orbits' repeating; the pictures and counts stay the same.
    void set_cycle_check(bool on) { m_cycle_check = on; }
    bool cycle_check() const { return m_cycle_check; }

    // How many pixels may be worked out together before the next tick is due.
    size_t pixels_per_batch() const;
    static constexpr size_t largest_batch = max_points;

    PlotRaster& raster;
    PlotHooks& hooks;
    int16_t max_y = 0;
    uint16_t last_byte = 0;

private:
    void take_coordinates();

    // About a millisecond of iterating; evaluations that escape at once count one unit each.
    static constexpr uint64_t work_per_tick = uint64_t{1} << 19;

    PointEvaluator& m_evaluator;
    RunCounters& m_counters;
    uint64_t m_work_since_tick = 0;
    bool m_cycle_check = false;
    std::array<PlanePoint, largest_batch> m_points;
    // A pixel's point is its column's x and its row's y, worked out once a plot by the
    // evaluator and copied per pixel as bytes, with no 80-bit loads and stores.
    std::array<long double, screen_width> m_x_of_column{};
    std::array<long double, largest_screen_height> m_y_of_row{};
};

}  // namespace korvane
