#include "strategies/plot_context.hh"

#include <algorithm>
#include <cassert>

namespace korvane {

void PlotContext::escape_counts(std::span<const pixel_ref> pixels, std::span<uint32_t> counts)
{
    assert(pixels.size() <= largest_batch);
    for (size_t i = 0; i < pixels.size(); ++i)
        m_points[i] = m_evaluator.point_of(pixels[i].byte_index, pixels[i].bit);
    korvane::escape_counts(std::span(m_points.data(), pixels.size()), counts, m_evaluator.max_iter());
}

int16_t PlotContext::record(pixel_ref pixel, uint32_t count)
{
    const int16_t code = m_evaluator.record(pixel.byte_index, pixel.bit, count);
    ++m_counters.points_calculated;
    if (code == inside_code)
        ++m_counters.points_at_max_iter;
    m_work_since_tick += std::min(count, m_evaluator.max_iter()) + 1;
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
