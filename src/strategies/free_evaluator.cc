#include "strategies/free_evaluator.hh"

#include <algorithm>
#include <cassert>

namespace korvane {

namespace {

// Between these many steps of a single orbit the stop flag is looked at.
constexpr uint32_t steps_between_stop_tests = 65536;

}  // namespace

FreeEvaluator::FreeEvaluator(const FreeView& view, const FreeCoordinates& coordinates, const ColorTable& colors,
                             bool cycle_check, const std::atomic<bool>& stop)
    : m_view(view), m_coordinates(coordinates), m_colors(colors), m_cycle_check(cycle_check),
      // A batch in the paired kernel cannot be stopped, so it takes only limits short enough
      // that a batch ends soon.
      m_paired_kernel(!view.julia && !cycle_check && coordinates.y.accumulated() &&
                      view.max_iter <= steps_between_stop_tests),
      m_stop(stop)
{
}

Escape FreeEvaluator::one_orbit(long double x, long double y) const
{
    const uint32_t max_iter = m_view.max_iter;
    if (m_cycle_check && !m_view.julia)
        return escape_with_cycle_check(x, y, max_iter);
    Orbit orbit = m_view.julia ? Orbit{x, y, m_view.julia_re, m_view.julia_im, 0} : Orbit{x, y, x, y, 0};
    for (uint32_t until = steps_between_stop_tests;; until += steps_between_stop_tests) {
        const uint32_t count = continue_orbit(orbit, max_iter, until);
        if (count != unfinished)
            return Escape{count, std::min(count, max_iter)};
        if (stopped())
            return Escape{};
    }
}

void FreeEvaluator::escapes(std::span<const PicturePlace> places, std::span<Escape> results) const
{
    assert(places.size() <= largest_batch && results.size() >= places.size());
    // Once the view is abandoned every evaluation ends at once, so whatever is running
    // comes to its end within a batch.
    if (stopped()) {
        std::fill_n(results.begin(), places.size(), Escape{});
        return;
    }
    if (!m_paired_kernel) {
        for (size_t i = 0; i < places.size() && !stopped(); ++i)
            results[i] = one_orbit(m_coordinates.x.at(places[i].column), m_coordinates.y.at(places[i].row));
        return;
    }
    std::array<PlanePoint, largest_batch> points;
    std::array<uint32_t, largest_batch> counts;
    for (size_t i = 0; i < places.size(); ++i)
        points[i] = PlanePoint{m_coordinates.x.at(places[i].column),
                               static_cast<double>(m_coordinates.y.at(places[i].row))};
    escape_counts(std::span(points.data(), places.size()), std::span(counts.data(), places.size()),
                  m_view.max_iter);
    for (size_t i = 0; i < places.size(); ++i)
        results[i] = Escape{counts[i], std::min(counts[i], m_view.max_iter)};
}

}  // namespace korvane
