#include "plots/free_view.hh"

#include <cmath>

#include "base/console_sink.hh"
#include "plots/free_coordinates.hh"

namespace korvane {

FreeWindow window_around(PlanePoint center, long double span, PixelSize size)
{
    const long double step = size.width > 1 ? span / (size.width - 1) : span;
    const long double half_height = size.height > 1 ? step * (size.height - 1) / 2 : step / 2;
    return FreeWindow{center.re - span / 2, center.re + span / 2, center.im - half_height, center.im + half_height};
}

FreeView supersampled(FreeView view, uint32_t factor)
{
    view.size = {view.size.width * factor, view.size.height * factor};
    return view;
}

std::string free_view_fault(const FreeView& view)
{
    const PixelSize size = view.size;
    if (size.width < 1 || size.width > largest_free_side || size.height < 1 || size.height > largest_free_side)
        return format_text("the size must be 1..%u pixels each way", largest_free_side);
    if (view.max_iter < 1 || view.max_iter > highest_free_max_iter)
        return format_text("the iteration limit must be 1..%u", highest_free_max_iter);
    const FreeWindow& w = view.window;
    const PlanePoint c = view.julia.value_or(PlanePoint{});
    for (long double value : {w.x_min, w.x_max, w.y_min, w.y_max, c.re, c.im})
        if (std::isnan(value))
            return "the view's numbers must be finite";
    if (w.x_min > w.x_max || w.y_min > w.y_max)
        return "the window's minimum must lie below its maximum on both axes";
    // Edges or a width past the largest extended number, as a centre and a span far out give
    // them, or as edges at either end of the range do.
    for (long double value : {w.x_min, w.x_max, w.y_min, w.y_max, w.x_max - w.x_min, w.y_max - w.y_min, c.re, c.im})
        if (!std::isfinite(value))
            return "the view is too large: its window reaches beyond the range of extended precision";
    // A window of no width is one whose centre lies too far out for its span to move its edges.
    if (w.x_min == w.x_max || w.y_min == w.y_max || beyond_extended_precision(w.x_min, w.x_max, size.width) ||
        beyond_extended_precision(w.y_min, w.y_max, size.height))
        return "the view is too fine: its pixels lie closer than extended precision can tell apart";
    return {};
}

}  // namespace korvane
