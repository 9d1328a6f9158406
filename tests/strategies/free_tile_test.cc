#include "strategies/tile_plot.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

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

}  // namespace
}  // namespace korvane
