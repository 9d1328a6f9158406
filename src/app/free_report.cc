/*
 * Turns the figures of a finished render into a report, as text for a reader or as JSON for a
 * program. There is one pair of functions for a single run and one for the contour plot set
 * against the complete scan. They only format what the report structs carry, and shares are worked
 * out here from the point counts and the picture's size. The process's peak memory is also
 * measured here, for the caller to put into the report.
 */
#include "app/free_report.hh"

#include <sys/resource.h>

#include "base/console_sink.hh"

namespace korvane {

namespace {

// On 64-bit Linux uint64_t is unsigned long, while %llu takes unsigned long long, so counts are
// converted before they are formatted.
unsigned long long wide(uint64_t count)
{
    return static_cast<unsigned long long>(count);
}

const char* strategy_name(bool scan)
{
    return scan ? "scan" : "contour";
}

bool logged(const FreeColors& colors)
{
    return colors.scheme == ColorScheme::logged;
}

}  // namespace

long peak_memory_bytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so 20480 becomes 20971520 bytes. It is the peak of the whole
    // process so far, not of the render alone.
    return usage.ru_maxrss * 1024L;
}

std::string text_of(const FreeRunReport& r)
{
    const FreeView& view = r.view;
    const FreeCounters& counters = r.result.counters;
    // A strip's counts are those of the tile rows it took, the first tile row's top row
    // evaluated again where it is shared with the strip above.
    const RowRange drawn = r.rows.value_or(RowRange{0, view.size.height});
    // The traced points behind the percentage: the width is already the traced one, while the rows
    // are the output's and need the factor. Rows 0 to 100 of a picture 1000 wide at factor 2 give
    // 2000 * 100 * 2 = 400000. Starting from a double keeps the product out of 32-bit arithmetic.
    const double pixels = static_cast<double>(r.traced.width) * (drawn.end - drawn.first) * r.supersample;
    // 21 significant digits are enough to read an extended-precision number back unchanged.
    std::string text = format_text("%s of %ux%u, x %.21Lg .. %.21Lg, y %.21Lg .. %.21Lg, limit %u\n",
                                   view.julia ? "Julia set" : "Mandelbrot set", view.size.width, view.size.height,
                                   view.window.x_min, view.window.x_max, view.window.y_min, view.window.y_max,
                                   view.max_iter);
    // The forced sign joins the two parts, as in "c = -0.75 +0.25 i".
    if (view.julia)
        text += format_text("c = %.21Lg %+.21Lg i\n", view.julia->re, view.julia->im);
    // The range's end is exclusive and the text names the last row, so 0 and 100 print as "rows 0
    // to 99".
    if (r.rows)
        text += format_text("rows %u to %u of %u\n", r.rows->first, r.rows->end - 1, view.size.height);
    const FreeColors& colors = view.colors;
    text += format_text("%u %s bands of the palette %s", unsigned{colors.bands}, logged(colors) ? "logged" : "cyclic",
                        colors.palette.name.c_str());
    // Either branch ends the line that the palette's name left open.
    text += r.supersample > 1
                ? format_text(", traced at %ux%u and averaged down\n", r.traced.width, r.traced.height)
                : std::string("\n");
    text += format_text("%s, %llu tiles, %u threads\n"
                        "points calculated   %llu (%.1f%% of the %s)\n"
                        "points at max_iter  %llu\n"
                        "iterations          %llu\n"
                        "seconds             %.3f\n"
                        "peak memory         %.1f MiB\n",
                        r.scan ? "complete scan" : "contour plot", wide(r.result.tiles), r.threads,
                        wide(counters.points_calculated),
                        100 * static_cast<double>(counters.points_calculated) / pixels, r.rows ? "rows" : "picture",
                        wide(counters.points_at_max_iter), wide(counters.iterations),
                        r.seconds, static_cast<double>(r.peak_memory_bytes) / (1024.0 * 1024.0));
    return text;
}

Json json_of(const FreeRunReport& r)
{
    Json json = Json::object();
    add_view(json, r.view);
    // Here the end stays exclusive, unlike in the text: the same strip is written as 0 and 100.
    if (r.rows)
        json["rows"] = {r.rows->first, r.rows->end};
    json["strategy"] = strategy_name(r.scan);
    json["logged"] = logged(r.view.colors);
    json["bands"] = r.view.colors.bands;
    json["palette"] = r.view.colors.palette.name;
    json["supersample"] = r.supersample;
    json["tiles"] = r.result.tiles;
    json["threads"] = r.threads;
    json["points_calculated"] = r.result.counters.points_calculated;
    json["points_at_max_iter"] = r.result.counters.points_at_max_iter;
    json["iterations"] = r.result.counters.iterations;
    json["seconds"] = r.seconds;
    json["peak_memory_bytes"] = r.peak_memory_bytes;
    return json;
}

namespace {

double pixels_of(const FreeView& view)
{
    return static_cast<double>(view.size.area());
}

// A fraction, not a percentage: 120000 points of 480000 pixels give 0.25, which the JSON keeps and
// the text multiplies by 100.
double share_evaluated(const FreeComparisonReport& r)
{
    return static_cast<double>(r.contour.points_calculated) / pixels_of(r.view);
}

// Both strategies go through here, so their objects have the same keys and can be compared field
// by field.
Json strategy_json(const FreeCounters& counters, double seconds)
{
    Json json = Json::object();
    json["points_calculated"] = counters.points_calculated;
    json["iterations"] = counters.iterations;
    json["seconds"] = seconds;
    return json;
}

}  // namespace

std::string text_of(const FreeComparisonReport& r)
{
    // The share's number is one column narrower than the counts because its percent sign fills the
    // twelfth. Differing pixels are measured against the whole picture, which both renders cover.
    return format_text("                 contour plot    complete scan\n"
                       "points           %12llu     %12llu\n"
                       "iterations       %12llu     %12llu\n"
                       "seconds          %12.3f     %12.3f\n"
                       "share evaluated  %11.1f%%\n"
                       "differing pixels %12llu (%.4f%%)\n",
                       wide(r.contour.points_calculated), wide(r.scan.points_calculated), wide(r.contour.iterations),
                       wide(r.scan.iterations), r.contour_seconds, r.scan_seconds, 100 * share_evaluated(r),
                       wide(r.differing_pixels), 100 * static_cast<double>(r.differing_pixels) / pixels_of(r.view));
}

Json json_of(const FreeComparisonReport& r)
{
    Json json = Json::object();
    add_view(json, r.view);
    json["contour"] = strategy_json(r.contour, r.contour_seconds);
    json["scan"] = strategy_json(r.scan, r.scan_seconds);
    json["share_evaluated"] = share_evaluated(r);
    json["differing_pixels"] = r.differing_pixels;
    // Peak memory appears only in this form of the comparison, not in its text table.
    json["peak_memory_bytes"] = r.peak_memory_bytes;
    return json;
}

}  // namespace korvane
