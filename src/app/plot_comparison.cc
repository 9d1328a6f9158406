/*
 * Measures a contour plot against a complete scan of the same plot and reports the difference.
 * compare() reduces two finished renders to a record of plain figures, from which the text and
 * JSON writers work without needing the plots again. The difference picture takes the other path,
 * straight from the two rasters, and yields indices into a palette whose first half is the dimmed
 * colours and whose second half marks wrong pixels. The scan is treated as the truth throughout.
 */
#include "app/plot_comparison.hh"

#include <algorithm>
#include <bit>

#include "base/console_sink.hh"

namespace korvane {

namespace {

// Collects one strategy's figures from its finished plot. The done map holds a bit per pixel, so
// adding up the set bits counts a pixel once however often it was calculated: a byte of 00000111
// adds 3. This is why pixels_evaluated can differ from points_calculated.
StrategyFigures figures_of(const RenderedPlot& rendered)
{
    const Plot& plot = *rendered.plot;
    StrategyFigures figures;
    figures.threads = threads_of(rendered.settings);
    figures.points_calculated = plot.counters().points_calculated;
    figures.points_at_max_iter = plot.counters().points_at_max_iter;
    for (int i = 0; i < bytes_per_row * plot.height(); ++i)
        figures.pixels_evaluated += std::popcount(plot.raster().done_map[static_cast<size_t>(i)]);
    figures.iterations = plot.iterations();
    figures.seconds = rendered.seconds;
    figures.bells = rendered.hooks->bells();
    return figures;
}

Json strategy_json(const StrategyFigures& f)
{
    Json json = Json::object();
    json["threads"] = f.threads;
    json["points_calculated"] = f.points_calculated;
    json["points_at_max_iter"] = f.points_at_max_iter;
    json["pixels_evaluated"] = f.pixels_evaluated;
    json["bells"] = f.bells;
    json["iterations"] = f.iterations;
    json["seconds"] = f.seconds;
    return json;
}

// "1 thread", "8 threads".
std::string threads_text(int threads)
{
    return format_text("%d thread%s", threads, threads == 1 ? "" : "s");
}

// The seconds' columns name their threads, which every row shares.
std::string row_heading(const Comparison& c)
{
    // The widths 21 and 19 must stay equal to those of the seconds in row(), or the columns drift
    // apart. "scan s (16 threads)" fills its 19 characters exactly.
    return format_text("plot  max_iter  contour points  scan points  evaluated  contour iterations  scan iterations"
                       "  %21s  %19s  scan s / contour s  differing pixels\n",
                       ("contour s (" + threads_text(c.contour.threads) + ")").c_str(),
                       ("scan s (" + threads_text(c.scan.threads) + ")").c_str());
}

// The casts make each argument the type its format letter expects, whatever the fixed-width types
// are on the platform. A contour time of 0 gives a speed-up of 0, printed as 0.0x, instead of a
// division by zero.
std::string row(const Comparison& c)
{
    return format_text("%4d  %8lu  %14ld  %11ld  %7.1f %%  %18llu  %15llu  %21.3f  %19.3f  %17.1fx  %7ld (%.3f %%)\n",
                       c.plot, static_cast<unsigned long>(c.max_iter), static_cast<long>(c.contour.points_calculated),
                       static_cast<long>(c.scan.points_calculated), c.evaluated_share(),
                       static_cast<unsigned long long>(c.contour.iterations),
                       static_cast<unsigned long long>(c.scan.iterations), c.contour.seconds, c.scan.seconds,
                       c.speed_up(), static_cast<long>(c.differing_pixels), c.differing_share());
}

}  // namespace

// Both renders must be of the same plot at the same height. The plot number, limit, colouring and
// height are taken from the contour render alone, and that height also bounds the pixel loop over
// both rasters.
Comparison compare(const RenderedPlot& contour, const RenderedPlot& scan)
{
    Comparison c;
    c.plot = contour.choice.plot_number;
    c.max_iter = contour.choice.max_iter;
    c.logged = contour.settings.logged;
    c.height = contour.plot->height();
    c.contour = figures_of(contour);
    c.scan = figures_of(scan);
    const auto& ours = contour.plot->raster().pixels;
    const auto& truth = scan.plot->raster().pixels;
    // Each comparison adds 0 or 1. The height has to be set by now, because screen_pixels() is
    // worked out from it.
    for (int32_t i = 0; i < c.screen_pixels(); ++i)
        c.differing_pixels += ours[static_cast<size_t>(i)] != truth[static_cast<size_t>(i)];
    return c;
}

std::string text_of(const Comparison& c)
{
    std::string text = format_text("plot %d (\"%s\"), max_iter %lu, %s colours, %dx%d\n\n", c.plot,
                                   preset_row(c.plot).description,
                                   static_cast<unsigned long>(c.max_iter), c.logged ? "logged" : "cyclic",
                                   screen_width, c.height);
    text += format_text("%-20s %18s %18s\n", "", "contour plot", "complete scan");
    text += format_text("%-20s %18s %18s\n", "", threads_text(c.contour.threads).c_str(),
                        threads_text(c.scan.threads).c_str());
    text += format_text("%-20s %18ld %18ld\n", "points calculated", static_cast<long>(c.contour.points_calculated),
                        static_cast<long>(c.scan.points_calculated));
    // The scan's share is worked out here, since evaluated_share() covers only the contour plot.
    // The 100.0 keeps the division in floating point: 153600 of 307200 pixels gives 50.0.
    text += format_text("%-20s %16.1f %% %16.1f %%\n", "screen evaluated", c.evaluated_share(),
                        100.0 * c.scan.pixels_evaluated / c.screen_pixels());
    text += format_text("%-20s %18llu %18llu\n", "iterations", static_cast<unsigned long long>(c.contour.iterations),
                        static_cast<unsigned long long>(c.scan.iterations));
    text += format_text("%-20s %18.3f %18.3f\n", "seconds", c.contour.seconds, c.scan.seconds);
    text += format_text("%-20s %17.1fx (scan s on %s / contour s on %s)\n", "speed-up", c.speed_up(),
                        threads_text(c.scan.threads).c_str(), threads_text(c.contour.threads).c_str());
    text += format_text("%-20s %18ld (%.3f %% of the screen)\n", "differing pixels",
                        static_cast<long>(c.differing_pixels), c.differing_share());
    return text;
}

// The heading takes its thread counts from the first comparison, so the rows must all come from
// runs with the same settings. An empty list gives an empty string, without a heading.
std::string text_of(const std::vector<Comparison>& comparisons)
{
    std::string text = comparisons.empty() ? std::string() : row_heading(comparisons.front());
    for (const Comparison& c : comparisons)
        text += row(c);
    return text;
}

// The percentages are of the whole screen, and evaluated_percent is the contour plot's; the scan's
// can be derived from its own pixels_evaluated with the width and height.
Json json_of(const Comparison& c)
{
    Json json = Json::object();
    json["plot"] = c.plot;
    json["max_iter"] = c.max_iter;
    json["logged"] = c.logged;
    json["width"] = screen_width;
    json["height"] = c.height;
    json["contour"] = strategy_json(c.contour);
    json["scan"] = strategy_json(c.scan);
    json["evaluated_percent"] = c.evaluated_share();
    json["speed_up"] = c.speed_up();
    json["differing_pixels"] = c.differing_pixels;
    json["differing_percent"] = c.differing_share();
    return json;
}

Json json_of(const std::vector<Comparison>& comparisons)
{
    Json plots = Json::array();
    for (const Comparison& c : comparisons)
        plots.push_back(json_of(c));
    Json json = Json::object();
    json["plots"] = std::move(plots);
    return json;
}

const std::array<Rgb, diff_palette_size>& diff_palette()
{
    // Agreement at a third of its brightness, no channel above 0x55; every wrong pixel at full
    // red, from red (it should be black) through orange to yellow (it should be white), so
    // that none can pass for a dimmed one, dark grey included.
    static const std::array<Rgb, diff_palette_size> palette = [] {
        // The copy does not check its bounds: default_palette must have no more than 16 colours,
        // as two entries for each have to fit in diff_palette_size. The table is built on the
        // first call, and the reference stays valid from then on.
        const std::vector<Rgb> colors = difference_palette(default_palette);
        std::array<Rgb, diff_palette_size> p{};
        std::copy(colors.begin(), colors.end(), p.begin());
        return p;
    }();
    return palette;
}

// Needs at least two colours, as the shade is divided by count - 1. With 16 colours, index 0
// becomes pure red, index 8 gets green 8 * 255 / 15 = 136, and index 15 gets 255, which is yellow.
// The limit of 128 colours keeps the doubled palette's indices within a byte.
std::vector<Rgb> difference_palette(std::span<const Rgb> colors)
{
    const size_t count = colors.size();
    std::vector<Rgb> palette(2 * count);
    for (size_t i = 0; i < count; ++i) {
        const Rgb c = colors[i];
        palette[i] = Rgb{static_cast<uint8_t>(c.red / 3), static_cast<uint8_t>(c.green / 3),
                         static_cast<uint8_t>(c.blue / 3)};
        palette[count + i] = Rgb{0xFF, static_cast<uint8_t>(i * 0xFF / (count - 1)), 0x00};
    }
    return palette;
}

// Sized by the scan, so the contour raster must hold at least as many pixels. With 16 colours, a
// pixel that is 3 in both pictures stays 3; where the contour plot has 5 and the scan 3, it
// becomes 16 + 3 = 19, which keeps the true colour and drops the wrong one.
std::vector<uint8_t> difference_picture(const RenderedPlot& contour, const RenderedPlot& scan)
{
    const size_t pixels = scan.plot->picture().size.area();
    const auto& ours = contour.plot->raster().pixels;
    const auto& truth = scan.plot->raster().pixels;
    std::vector<uint8_t> picture(pixels);
    for (size_t i = 0; i < pixels; ++i)
        picture[i] = difference_color(ours[i], truth[i]);
    return picture;
}

}  // namespace korvane
