#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/plot_render.hh"
#include "app/report_json.hh"
#include "base/palette.hh"

namespace korvane {

// What one strategy did for the comparison.
struct StrategyFigures {
    int threads = 1;
    int32_t points_calculated = 0;
    int32_t points_at_max_iter = 0;
    int32_t pixels_evaluated = 0;  // distinct pixels, whatever was evaluated twice
    uint64_t iterations = 0;
    double seconds = 0;
    long bells = 0;
};

// The contour plot against the complete scan of the same plot.
struct Comparison {
    int16_t plot = 0;
    uint32_t max_iter = 0;
    bool logged = false;
    int16_t height = 0;
    StrategyFigures contour;
    StrategyFigures scan;
    int32_t differing_pixels = 0;  // of the two finished screens

    int32_t screen_pixels() const { return int32_t{screen_width} * height; }
    double evaluated_share() const { return 100.0 * contour.pixels_evaluated / screen_pixels(); }
    double differing_share() const { return 100.0 * differing_pixels / screen_pixels(); }
    double speed_up() const { return contour.seconds > 0 ? scan.seconds / contour.seconds : 0; }
};

Comparison compare(const RenderedPlot& contour, const RenderedPlot& scan);

// The report of one plot's comparison, a record written once as text and once as JSON: the
// table of one plot, with a heading and a column per strategy.
std::string text_of(const Comparison& comparison);
Json json_of(const Comparison& comparison);
// Of them all: one row per plot, under one heading; in JSON, {"plots": [...]}.
std::string text_of(const std::vector<Comparison>& comparisons);
Json json_of(const std::vector<Comparison>& comparisons);

// The scan's picture dimmed, with the pixels that the contour picture got wrong in one loud
// family of colours, a shade for each true colour: palette indices into diff_palette (16 + the
// true colour where wrong), one per pixel.
inline constexpr size_t diff_palette_size = 32;
std::vector<uint8_t> difference_picture(const RenderedPlot& contour, const RenderedPlot& scan);
inline uint8_t difference_color(uint8_t ours, uint8_t truth, size_t colors = default_palette.size())
{
    return static_cast<uint8_t>(ours == truth ? truth : colors + truth);
}
const std::array<Rgb, diff_palette_size>& diff_palette();
// The same for a free view's picture of these colours (at most 128): each dimmed, then each
// as a wrong pixel.
std::vector<Rgb> difference_palette(std::span<const Rgb> colors);

}  // namespace korvane
