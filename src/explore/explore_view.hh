#pragma once

#include <cstdint>
#include <string>

#include "base/pixel_size.hh"
#include "plots/free_view.hh"
#include "raster/color_table.hh"
#include "raster/escape_count.hh"

namespace korvane {

// A point of the picture in pixels: pixel i's centre is at i, so that fractions lie between pixels.
struct PicturePoint {
    long double x = 0;
    long double y = 0;

    bool operator==(const PicturePoint&) const = default;
};

// How far a point of the plane lies from a view's centre: small beside the centre itself.
struct PlaneOffset {
    long double re = 0;
    long double im = 0;

    bool operator==(const PlaneOffset&) const = default;
};

// Where a view lies: its centre on the plane and its span, from the first pixel's centre to
// the last one's, across (square pixels give the height). Every move is an offset added to
// the centre here, so that a move by nothing (a zoom about the centre) leaves the centre's
// digits as they were, and a centre of more digits than a long double holds would change this
// type and the few places that print its numbers.
struct ViewPlace {
    PlanePoint center;
    long double span = 0;

    // The point of the plane this far from the centre.
    PlanePoint at(PlaneOffset offset) const { return PlanePoint{center.re + offset.re, center.im + offset.im}; }
    // The same span about the point this far from the centre.
    ViewPlace moved(PlaneOffset offset) const { return ViewPlace{at(offset), span}; }
    // How far this centre lies from another's.
    PlaneOffset offset_from(const ViewPlace& other) const
    {
        return PlaneOffset{center.re - other.center.re, center.im - other.center.im};
    }
    // Its window at a size, exactly as korvane-render's --center and --span give it.
    FreeWindow window(PixelSize size) const { return window_around(center, span, size); }

    bool operator==(const ViewPlace&) const = default;
};

// The explorer's colours unless it is told others: a gradient in many bands, smooth where the
// escape counts change slowly and traced in light along the filaments. Fifteen bands of vga,
// korvane-render's colours, cycle once every fifteen counts and turn a deep view to confetti.
inline constexpr uint16_t explorer_bands = most_bands;
inline constexpr size_t explorer_palette = 1;  // ocean, of built_in_palettes()

// What the explorer shows: its place, the limit, and how it is drawn. The window follows from
// the place and the picture's size as korvane-render's --center and --span give it, so that
// the printed command renders the same picture.
struct ExploreView {
    ViewPlace place;
    uint32_t max_iter = 256;
    std::optional<PlanePoint> julia = std::nullopt;  // the c of a Julia set
    ColorScheme colors = ColorScheme::cyclic;
    uint16_t bands = explorer_bands;
    size_t palette = explorer_palette;  // of built_in_palettes()
    bool scan = false;

    bool operator==(const ExploreView&) const = default;
};

inline constexpr long double widest_span = 64;  // the whole set is 4 across: wider shows nothing more

FreeView free_view_of(const ExploreView& view, PixelSize size);

// The view that shows all of the window at this size, centred, its pixels square.
ExploreView fitted_view(const FreeWindow& window, PixelSize size, uint32_t max_iter);

// The point of the picture under the view's centre: between pixels where their count is even.
PicturePoint middle_of(PixelSize size);
// How far the point of the plane under a point of the picture lies from the centre.
PlaneOffset offset_of(const ExploreView& view, PixelSize size, PicturePoint point);
// The point of the plane under a point of the picture.
PlanePoint plane_point(const ExploreView& view, PixelSize size, PicturePoint point);
// And the point of the picture over the point this far from the centre.
PicturePoint picture_point(const ExploreView& view, PixelSize size, PlaneOffset from_center);

// The point under `point` stays where it is; factor > 1 zooms in.
ExploreView zoomed_about(const ExploreView& view, PixelSize size, PicturePoint point, long double factor);
// The centre moves by these fractions of the picture's width and height; right and up are positive.
ExploreView panned(const ExploreView& view, PixelSize size, long double right, long double up);
// The smallest view at this size that shows all of the box between two corners, centred on it.
ExploreView boxed(const ExploreView& view, PixelSize size, PicturePoint corner, PicturePoint other_corner);
// The limit halved or doubled, within 1..highest_free_max_iter.
uint32_t halved_limit(uint32_t max_iter);
uint32_t doubled_limit(uint32_t max_iter);
// The number of colour bands a step up or down: 2, 4, 8, 15, 32, 64, 128, 255, and no further.
uint16_t more_bands(uint16_t bands);
uint16_t fewer_bands(uint16_t bands);

// Empty, or the line that says why the view cannot be traced at this size (free_view_fault).
std::string view_fault(const ExploreView& view, PixelSize size);

// The korvane-render command that renders the view at this size into `png`, with every
// number in 21 significant digits, enough to give back each extended-precision value exactly.
std::string render_command(const ExploreView& view, PixelSize size, const std::string& png);

}  // namespace korvane
