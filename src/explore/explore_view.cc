/*
 * Works out where the explorer looks: each function takes a view by value or reference and returns
 * a new view, point or text, keeping nothing between calls. offset_of and picture_point convert
 * between pixels and distances from the centre, and zoomed_about, panned and boxed turn such
 * distances into moves of the centre. The new views may be too fine to trace, which view_fault
 * answers through free_view_of, the form that tracing takes. render_command writes a view out as
 * text.
 */
#include "explore/explore_view.hh"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/band_palette.hh"
#include "base/console_sink.hh"

namespace korvane {

namespace {

// The distance from one pixel's centre to the next, as window_around takes it.
long double step_of(const ExploreView& view, PixelSize size)
{
    // Pixel centres span one gap fewer than there are columns: a span of 4 over 5 columns gives a
    // step of 1. A single column has no gap to divide by.
    return size.width > 1 ? view.place.span / (size.width - 1) : view.place.span;
}

// The span across that makes a height on the plane fit the picture's rows.
long double span_for_height(long double height, PixelSize size)
{
    if (size.height <= 1)
        return height;
    // At 401x201, a height of 2 needs a span of 2 * 400 / 200 = 4. Counting at least two columns
    // keeps a one-column picture from getting a span of zero.
    return height * (std::max(size.width, 2u) - 1) / (size.height - 1);
}

ExploreView with_span(ExploreView view, long double span)
{
    // Only the upper end is held here; a small span passes through unchanged.
    view.place.span = std::min(span, widest_span);
    return view;
}

std::string number(long double value)
{
    return format_text("%.21Lg", value);
}

}  // namespace

FreeView free_view_of(const ExploreView& view, PixelSize size)
{
    FreeView free;
    free.window = view.place.window(size);
    free.size = size;
    free.max_iter = view.max_iter;
    free.julia = view.julia;
    // The palette is used as an index as it stands, so it must lie within built_in_palettes().
    free.colors = FreeColors{view.colors, view.bands, built_in_palettes()[view.palette]};
    return free;
}

ExploreView fitted_view(const FreeWindow& window, PixelSize size, uint32_t max_iter)
{
    ExploreView view;
    view.place.center = PlanePoint{(window.x_min + window.x_max) / 2, (window.y_min + window.y_max) / 2};
    view.max_iter = max_iter;
    // The larger span wins, so neither direction is cut off: a 2 by 2 window at 401x201 gets a
    // span of 4.
    return with_span(view, std::max(window.x_max - window.x_min, span_for_height(window.y_max - window.y_min, size)));
}

PicturePoint middle_of(PixelSize size)
{
    return PicturePoint{(size.width - 1) / 2.0L, (size.height - 1) / 2.0L};
}

PlaneOffset offset_of(const ExploreView& view, PixelSize size, PicturePoint point)
{
    const long double step = step_of(view, size);
    const PicturePoint middle = middle_of(size);
    // Rows count downwards while the imaginary part grows upwards, hence the reversed difference.
    return PlaneOffset{(point.x - middle.x) * step, (middle.y - point.y) * step};
}

PlanePoint plane_point(const ExploreView& view, PixelSize size, PicturePoint point)
{
    return view.place.at(offset_of(view, size, point));
}

PicturePoint picture_point(const ExploreView& view, PixelSize size, PlaneOffset from_center)
{
    const long double step = step_of(view, size);
    const PicturePoint middle = middle_of(size);
    return PicturePoint{middle.x + from_center.re / step, middle.y - from_center.im / step};
}

ExploreView zoomed_about(const ExploreView& view, PixelSize size, PicturePoint point, long double factor)
{
    const PlaneOffset fixed = offset_of(view, size, point);
    ExploreView zoomed = with_span(view, view.place.span / factor);
    // Where the span is held at its widest, the point gives way rather than the span.
    const long double applied = view.place.span / zoomed.place.span;
    // A point 1 from the centre, zoomed by 2, must end 0.5 from the new centre, so the centre
    // moves 0.5 towards it. When the span is already at its widest, zooming out gives applied = 1
    // and no move.
    zoomed.place = zoomed.place.moved({fixed.re - fixed.re / applied, fixed.im - fixed.im / applied});
    return zoomed;
}

ExploreView panned(const ExploreView& view, PixelSize size, long double right, long double up)
{
    ExploreView moved = view;
    moved.place = view.place.moved(
        {right * view.place.span, up * step_of(view, size) * (std::max(size.height, 2u) - 1)});
    return moved;
}

ExploreView boxed(const ExploreView& view, PixelSize size, PicturePoint corner, PicturePoint other_corner)
{
    const PlaneOffset a = offset_of(view, size, corner);
    const PlaneOffset b = offset_of(view, size, other_corner);
    ExploreView box = view;
    box.place = view.place.moved({(a.re + b.re) / 2, (a.im + b.im) / 2});
    // The absolute differences let the corners come in either order.
    return with_span(box, std::max(std::fabs(b.re - a.re), span_for_height(std::fabs(b.im - a.im), size)));
}

uint32_t halved_limit(uint32_t max_iter)
{
    return std::max(max_iter / 2, 1u);
}

uint32_t doubled_limit(uint32_t max_iter)
{
    return std::min(max_iter * 2, highest_free_max_iter);
}

namespace {
// Must stay in ascending order, since both functions below search it by halves.
constexpr std::array<uint16_t, 8> band_steps{2, 4, 8, classic_bands, 32, 64, 128, most_bands};
}

uint16_t more_bands(uint16_t bands)
{
    // The first step above: 15 gives 32, and so does 20, which is no step itself.
    const auto* next = std::ranges::upper_bound(band_steps, bands);
    return next == band_steps.end() ? band_steps.back() : *next;
}

uint16_t fewer_bands(uint16_t bands)
{
    // The last step below: 15 gives 8, and 20 gives 15.
    const auto* next = std::ranges::lower_bound(band_steps, bands);
    return next == band_steps.begin() ? band_steps.front() : *(next - 1);
}

std::string view_fault(const ExploreView& view, PixelSize size)
{
    return free_view_fault(free_view_of(view, size));
}

std::string render_command(const ExploreView& view, PixelSize size, const std::string& png)
{
    const ViewPlace& place = view.place;
    std::string command = "korvane-render --center " + number(place.center.re) + "," + number(place.center.im) +
                          " --span " + number(place.span) + format_text(" --size %ux%u", size.width, size.height) +
                          format_text(" --max-iter %u", view.max_iter);
    if (view.julia)
        command += " --julia " + number(view.julia->re) + "," + number(view.julia->im);
    if (view.scan)
        command += " --scan";
    if (view.colors == ColorScheme::logged)
        command += " --logged";
    // Compared with the renderer's own default, not explorer_bands, so the explorer's usual
    // colours are written out.
    if (view.bands != classic_bands)
        command += format_text(" --bands %u", unsigned{view.bands});
    if (view.palette != 0)
        command += " --palette " + built_in_palettes()[view.palette].name;
    return command + " --png " + png;
}

}  // namespace korvane
