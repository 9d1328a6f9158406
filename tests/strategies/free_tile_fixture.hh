#pragma once

// A free view traced as one tile, as the tests of free views make it.

#include <atomic>
#include <cstdint>
#include <vector>

#include "plots/free_coordinates.hh"
#include "raster/color_table.hh"
#include "strategies/tile_plot.hh"
#include "plots/window_shape.hh"

namespace korvane::testing {

struct OneTile {
    std::vector<uint8_t> colors;  // the picture's palette indices, row by row
    std::vector<uint32_t> counts;  // and their counts, when asked for
    FreeCounters counters;
    size_t escapes_waiting = 0;  // worked out ahead of the trace and never asked for
    uint64_t escapes_worked_out = 0;
};

inline FreeView free_view_of_preset(size_t plot, uint32_t width = 640, uint32_t height = 480)
{
    return FreeView{preset_window(static_cast<int16_t>(plot)).window, width, height, preset_table.at(plot).iterations};
}

// The whole view as one tile: its border evaluated first, then traced and filled (or scanned).
inline OneTile one_tile(const FreeView& view, bool scan = false, bool cycle_check = false, bool counts = false)
{
    const FreeCoordinates coordinates(view);
    ColorTable colors;
    build_color_table(colors, view.max_iter, view.colors.scheme, view.colors.bands);
    const std::atomic<bool> stop{false};
    const FreeEvaluator evaluator(view, coordinates, colors, cycle_check, stop);

    TileScratch scratch;
    scratch.raster.set_up(view.size, counts);
    std::vector<PicturePlace> border;
    for (uint32_t row = 0; row < view.size.height; ++row)
        for (uint32_t column = 0; column < view.size.width; ++column)
            if (row == 0 || row + 1 == view.size.height || column == 0 || column + 1 == view.size.width)
                border.push_back(PicturePlace{column, row});
    std::vector<int16_t> codes(border.size());
    std::vector<uint32_t> border_counts(counts ? border.size() : 0);
    evaluate_places(evaluator, border, codes, scratch.counters, border_counts);
    for (size_t i = 0; i < border.size(); ++i) {
        scratch.raster.set_code(scratch.raster.index(border[i].column, border[i].row), codes[i]);
        if (counts)
            scratch.raster.set_count(scratch.raster.index(border[i].column, border[i].row), border_counts[i]);
    }

    if (scan)
        scan_tile(evaluator, PicturePlace{}, scratch);
    else
        contour_plot_tile(evaluator, PicturePlace{}, scratch);

    OneTile tile;
    tile.counters = scratch.counters;
    tile.escapes_waiting = scratch.ahead.waiting();
    tile.escapes_worked_out = scratch.ahead.worked_out();
    for (uint32_t row = 0; row < view.size.height; ++row)
        for (uint32_t column = 0; column < view.size.width; ++column) {
            const uint32_t pixel = scratch.raster.index(column, row);
            tile.colors.push_back(shown_color(scratch.raster.code(pixel), evaluator.inside()));
            if (counts)
                tile.counts.push_back(scratch.raster.count(pixel));
        }
    return tile;
}

}  // namespace korvane::testing
