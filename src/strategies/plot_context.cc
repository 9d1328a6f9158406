#include "strategies/plot_context.hh"

#include <algorithm>
#include <cassert>

namespace korvane {

void PlotContext::escapes(std::span<const pixel_ref> pixels, std::span<Escape> results)
{
    [[maybe_unused]] const bool complete = escapes(pixels, results, m_points, nullptr);
    assert(complete);  // nothing here asks it to stop
}

bool PlotContext::escapes(std::span<const pixel_ref> pixels, std::span<Escape> results, std::span<PlanePoint> points,
                          const std::atomic<bool>* stop) const
{
    assert(pixels.size() <= points.size() && results.size() >= pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        points[i] = m_evaluator.point_of(pixels[i].byte_index, pixels[i].bit);
    return escape_counts(points.first(pixels.size()), results,
                         EscapeRules{.max_iter = m_evaluator.max_iter(), .cycle_check = m_cycle_check, .stop = stop});
}

int16_t PlotContext::record(pixel_ref pixel, Escape escape)
{
    const int16_t code = m_evaluator.record(pixel.byte_index, pixel.bit, escape);
    ++m_counters.points_calculated;
    if (code == inside_code)
        ++m_counters.points_at_max_iter;
    m_work_since_tick += escape.steps + 1;
    if (m_work_since_tick >= work_per_tick) {
        m_work_since_tick = 0;
        hooks.tick();
    }
    return code;
}

size_t PlotContext::pixels_per_batch() const
{
    return std::clamp<size_t>(4 * work_per_tick / (m_evaluator.max_iter() + 1), 2, largest_batch);
}

}  // namespace korvane
