#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/band_palette.hh"
#include "base/pixel_size.hh"
#include "base/plane_point.hh"

namespace korvane {

// A free view's window on the plane, in extended precision so that deep views keep their
// digits. The classic plots keep a window of their own, View, four doubles read by the
// classic coordinate tables in the order their presets give them; a free view that starts
// from a preset takes its window through preset_window. Only the geometry made from a view
// (FreeCoordinates) and the checks and reports of its numbers read these edges, so that a
// window of another form (a centre of more digits and a span) changes those few places.
struct FreeWindow {
    long double x_min = 0;
    long double x_max = 0;
    long double y_min = 0;
    long double y_max = 0;
};

inline constexpr uint32_t largest_free_side = 65535;
inline constexpr uint32_t highest_free_max_iter = uint32_t{1} << 30;

// How a free picture is coloured: its escape counts in bands, cyclic or logged, drawn from a
// palette; inside points black.
struct FreeColors {
    ColorScheme scheme = ColorScheme::cyclic;
    uint16_t bands = classic_bands;
    BandPalette palette = built_in_palettes().front();
};

// What a free picture shows, derived once from what was asked and handed down as it is: any
// window at any size (pixel 0 of a row lies on x_min and pixel width - 1 on x_max, row 0 on
// y_max and row height - 1 on y_min), the limit, and its colours. A Julia view iterates from
// the pixel with its c fixed.
struct FreeView {
    FreeWindow window;
    PixelSize size;
    uint32_t max_iter = 0;
    std::optional<PlanePoint> julia = std::nullopt;  // the c of a Julia set; none: the Mandelbrot set
    FreeColors colors = {};
};

// The same view traced at factor times its size each way, for a supersampled picture.
FreeView supersampled(FreeView view, uint32_t factor);

// The window of a centre and a width on the plane; the height follows from square pixels.
FreeWindow window_around(PlanePoint center, long double span, PixelSize size);

// An empty string, or the one line that says why the view cannot be plotted: a size out of
// range, a window upside down or beyond the range of extended precision, or pixels too fine
// for it.
std::string free_view_fault(const FreeView& view);

}  // namespace korvane
