/*
 * Turns packed pixel references into points of the plane and works out their escapes in batches.
 * The points come from per-column and per-row tables, which must be filled for the current plot
 * before a batch runs. A batch only reads those tables, so the const overload can run on other
 * threads, given a separate points buffer for each.
 */
#include "strategies/plot_context.hh"

#include <algorithm>
#include <cassert>
#include <cstring>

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
    for (size_t i = 0; i < pixels.size(); ++i) {
        // A byte_index of 2 * bytes_per_row + 3 with bit 5 is row 2, column 3 * 8 + 5 = 29.
        const unsigned row = pixels[i].byte_index / bytes_per_row;
        const unsigned column = pixels[i].byte_index % bytes_per_row * 8 + pixels[i].bit;
        std::memcpy(&points[i].re, &m_x_of_column[column], sizeof(long double));
        std::memcpy(&points[i].im, &m_y_of_row[row], sizeof(long double));
    }
    return escape_counts(points.first(pixels.size()), results,
                         EscapeRules{.max_iter = m_evaluator.max_iter(), .cycle_check = m_cycle_check, .stop = stop});
}

void PlotContext::take_coordinates()
{
    for (unsigned column = 0; column < m_x_of_column.size(); ++column)
        m_x_of_column[column] = m_evaluator.point_of(static_cast<uint16_t>(column / 8), static_cast<uint8_t>(column % 8)).re;
    for (unsigned row = 0; row < m_y_of_row.size(); ++row)
        m_y_of_row[row] = m_evaluator.point_of(static_cast<uint16_t>(row * bytes_per_row), 0).im;
}

size_t PlotContext::pixels_per_batch() const
{
    // A max_iter of 65535 gives 2097152 / 65536 = 32 before clamping; the + 1 lets a max_iter of 0
    // divide.
    return std::clamp<size_t>(4 * work_per_tick / (m_evaluator.max_iter() + 1), 2, largest_batch);
}

}  // namespace korvane
