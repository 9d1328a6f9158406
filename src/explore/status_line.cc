#include "explore/status_line.hh"

#include <algorithm>
#include <cmath>

#include "base/band_palette.hh"
#include "base/console_sink.hh"

namespace korvane {

namespace {

// Enough significant digits that neighbouring pixels read differently, and no more.
int digits_for(const ExploreView& view, TraceSize size)
{
    const ViewPlace& place = view.place;
    const long double step = place.span / std::max(size.width, 2u);
    const long double largest = std::max({std::fabs(place.center_re), std::fabs(place.center_im), place.span});
    const int digits = static_cast<int>(std::ceil(std::log10(largest / step))) + 1;
    return std::clamp(digits, 4, 21);
}

}  // namespace

std::string status_line(const StatusFacts& facts)
{
    const ExploreView& view = facts.view;
    // A word on the last action comes first, so that a narrow window shows it.
    std::string line = facts.message.empty() ? std::string() : facts.message + " | ";
    if (view.julia)
        line += format_text("Julia %.6Lg%+.6Lgi  ", view.julia_re, view.julia_im);
    const int digits = digits_for(view, facts.size);
    const ViewPlace& place = view.place;
    line += format_text("%.*Lg %+.*Lgi  span %.3Lg  zoom %.3Lg  limit %u  %s%s", digits, place.center_re, digits,
                        place.center_im, place.span, facts.zoom, view.max_iter, view.scan ? "scan" : "contour",
                        view.colors == ColorScheme::logged ? " logged" : "");
    if (view.bands != classic_bands || view.palette != 0)
        line += format_text("  %u bands of %s", unsigned{view.bands}, built_in_palettes()[view.palette].name.c_str());
    if (facts.counters) {
        const double pixels = static_cast<double>(facts.size.width) * facts.size.height;
        line += format_text("  %llu points (%.1f%%)  %.3f s",
                            static_cast<unsigned long long>(facts.counters->points_calculated),
                            100.0 * static_cast<double>(facts.counters->points_calculated) / pixels, facts.seconds);
    } else {
        line += format_text("  tracing %.1f s", facts.seconds);
    }
    if (facts.comparing) {
        if (facts.differing)
            line += format_text("  differs from the %s at %llu pixels", view.scan ? "contour plot" : "scan",
                                static_cast<unsigned long long>(*facts.differing));
        else
            line += "  comparing";
    }
    return line;
}

}  // namespace korvane
