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

size_t PlotContext::pixels_per_batch() const
{
    return std::clamp<size_t>(4 * work_per_tick / (m_evaluator.max_iter() + 1), 2, largest_batch);
}

}  // namespace korvane
