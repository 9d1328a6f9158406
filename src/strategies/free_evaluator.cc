#include "strategies/free_evaluator.hh"

#include <algorithm>
#include <cassert>

namespace korvane {

FreeEvaluator::FreeEvaluator(const FreeView& view, const FreeCoordinates& coordinates, const ColorTable& colors,
                             bool cycle_check, const std::atomic<bool>& stop)
    : m_view(view), m_coordinates(coordinates), m_colors(colors), m_stop(stop)
{
    m_rules.max_iter = view.max_iter;
    m_rules.julia_c = view.julia;
    m_rules.cycle_check = cycle_check;
    m_rules.stop = &stop;
}

void FreeEvaluator::escapes(std::span<const PicturePlace> places, std::span<Escape> results) const
{
    // The tracer asks for at most eight pixels at a time: their points are not worth the
    // clearing of a whole batch's.
    constexpr size_t ring_batch = 8;
    if (places.size() <= ring_batch)
        escapes_in<ring_batch>(places, results);
    else
        escapes_in<largest_batch>(places, results);
}

template <size_t N>
void FreeEvaluator::escapes_in(std::span<const PicturePlace> places, std::span<Escape> results) const
{
    assert(places.size() <= N && results.size() >= places.size());
    std::array<PlanePoint, N> points;
    for (size_t i = 0; i < places.size(); ++i)
        points[i] = m_coordinates.at(places[i].column, places[i].row);
    // Once the view is abandoned every evaluation ends within its next steps, so whatever
    // is running comes to its end soon; the results are then not used.
    if (!escape_counts(std::span(points.data(), places.size()), results.first(places.size()), m_rules))
        std::fill_n(results.begin(), places.size(), Escape{});
}

}  // namespace korvane
