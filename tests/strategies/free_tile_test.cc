#include "strategies/tile_plot.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "plots/free_coordinates.hh"

#include "free_tile_fixture.hh"
#include "plot_fixture.hh"

namespace korvane {
namespace {

using testing::free_view_of_preset;
using testing::one_tile;
using testing::preset_view;

struct ClassicRun {
    std::vector<uint8_t> colors;
    RunCounters counters;
    uint64_t iterations = 0;
    bool lists_overflowed = false;
};

ClassicRun classic_run(size_t plot, bool scan)
{
    UninterruptedHooks hooks;
    auto run = std::make_unique<Plot>(hooks);
    run->set_up(preset_view(static_cast<int>(plot)), preset_table[plot].iterations, ColorScheme::cyclic, screen_width,
                largest_screen_height);
    if (scan) {
        run->complete_scan();
    } else {
        run->contour_plot();
        run->interior_fill();
    }
    run->blacken_inside();
    ClassicRun result{std::vector<uint8_t>(run->raster().pixels.begin(), run->raster().pixels.end()),
                      run->counters(), run->iterations(), false};
    // A spill entry once written keeps a colour or the taken mark: the band stacks overflowed.
    result.lists_overflowed = std::any_of(run->work_lists().near_spill.begin(), run->work_lists().near_spill.end(),
                                          [](const work_entry& entry) { return entry.color != 0; });
    return result;
}

// The free lists never overflow; where the classic ones never do either, a preset's window
// at 640x480 as one tile is the classic plot, picture and counts.
TEST(FreeTile, OneTileAt640x480IsTheClassicPlotWhereTheClassicListsNeverOverflow)
{
    // All others overflow at 640x480: most presets are rich in filaments.
    const std::set<size_t> never_overflowing = {5, 6, 9, 13, 34};
    for (size_t plot = 0; plot < preset_table.size(); ++plot) {
        SCOPED_TRACE(::testing::Message() << "plot " << plot);
        const ClassicRun classic = classic_run(plot, false);
        ASSERT_EQ(classic.lists_overflowed, never_overflowing.count(plot) == 0);
        if (classic.lists_overflowed)
            continue;
        const testing::OneTile tile = one_tile(free_view_of_preset(plot));
        EXPECT_EQ(tile.colors, classic.colors);
        EXPECT_EQ(tile.counters.points_calculated, static_cast<uint64_t>(classic.counters.points_calculated));
        EXPECT_EQ(tile.counters.points_at_max_iter, static_cast<uint64_t>(classic.counters.points_at_max_iter));
        EXPECT_EQ(tile.counters.iterations, classic.iterations);
    }
}

TEST(FreeTile, TheScanOfOneTileIsTheClassicScan)
{
    for (size_t plot : {0, 7, 21}) {
        SCOPED_TRACE(::testing::Message() << "plot " << plot);
        const ClassicRun classic = classic_run(plot, true);
        const testing::OneTile tile = one_tile(free_view_of_preset(plot), true);
        EXPECT_EQ(tile.colors, classic.colors);
        EXPECT_EQ(tile.counters.points_calculated, 640u * 480u);
        EXPECT_EQ(tile.counters.points_at_max_iter, static_cast<uint64_t>(classic.counters.points_at_max_iter));
        EXPECT_EQ(tile.counters.iterations, classic.iterations);
    }
}

// With counts, an evaluated pixel holds its escape count by the plain loop (inside, past the
// limit, counted_inside); a filled one holds the count of its row's pixel to its left, as it
// holds its colour; one left unreached is black and counted inside. So the counts coloured
// again are the picture. Bands of many counts (logged, or few bands) fill pixels of other
// counts than their own.
TEST(FreeTile, CountsAreThePixelsOwnOrThoseOfTheLeftBoundTheyWereFilledFrom)
{
    struct Colouring {
        size_t plot;
        ColorScheme scheme;
        uint16_t bands;
    };
    uint64_t filled_with_others = 0;
    for (const Colouring colouring : {Colouring{0, ColorScheme::cyclic, 15}, Colouring{13, ColorScheme::logged, 15},
                                      Colouring{21, ColorScheme::cyclic, 2}}) {
        for (const bool scan : {false, true}) {
            for (const bool cycle_check : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "plot " << colouring.plot << (scan ? " scan" : " contour")
                                                  << (cycle_check ? " cycle check" : ""));
                FreeView view = free_view_of_preset(colouring.plot, 320, 240);
                view.colors.scheme = colouring.scheme;
                view.colors.bands = colouring.bands;
                const testing::OneTile tile = one_tile(view, scan, cycle_check, true);
                const testing::OneTile plain = one_tile(view, scan, cycle_check);
                ASSERT_EQ(tile.colors, plain.colors);
                ASSERT_EQ(tile.counters.points_calculated, plain.counters.points_calculated);
                ColorTable colors;
                build_color_table(colors, view.max_iter, view.colors.scheme, view.colors.bands);
                const FreeCoordinates coordinates(view);
                for (uint32_t row = 0; row < view.size.height; ++row) {
                    for (uint32_t column = 0; column < view.size.width; ++column) {
                        const size_t i = size_t{row} * view.size.width + column;
                        const PlanePoint c = coordinates.at(column, row);
                        const uint32_t own = escape_count(c.re, c.im, view.max_iter);
                        const uint32_t kept = own > view.max_iter ? counted_inside : own;
                        const uint32_t count = tile.counts[i];
                        ASSERT_EQ(count == counted_inside ? 0 : colors.color_of(count), tile.colors[i])
                            << column << "," << row;
                        if (count == kept)
                            continue;
                        ++filled_with_others;
                        ASSERT_FALSE(scan) << column << "," << row;
                        const bool filled = column > 0 && count == tile.counts[i - 1];
                        ASSERT_TRUE(filled || count == counted_inside) << column << "," << row << ": " << count;
                    }
                }
            }
        }
    }
    EXPECT_GT(filled_with_others, 0u);
}

}  // namespace
}  // namespace korvane
