#include "strategies/contour_ahead.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "free_tile_fixture.hh"
#include "plot_fixture.hh"

namespace korvane {
namespace {

using testing::free_view_of_preset;
using testing::make_plot;
using testing::one_tile;
using testing::PlotStopped;
using testing::preset_view;
using testing::ScriptedHooks;

// The pixels found ahead are those the trace comes to ask for: after a whole trace none is
// left waiting, and most of what the trace evaluated was found ahead, in batches.
TEST(ContourAhead, AWholeTraceAsksForEverythingFoundAheadAndFindsMostOfItSo)
{
    struct Screen {
        int plot;
        int16_t height;
    };
    for (const Screen s : {Screen{0, 480}, Screen{5, 350}, Screen{13, 480}, Screen{31, 480}}) {
        SCOPED_TRACE(s.plot);
        ScriptedHooks hooks;
        auto plot = make_plot(hooks, preset_view(s.plot), preset_table[s.plot].iterations, s.height);
        plot->contour_plot();
        ASSERT_EQ(hooks.bells, 0) << "a full work list may drop a pixel found ahead";
        EXPECT_EQ(plot->ahead().waiting(), 0U);
        EXPECT_GT(plot->ahead().worked_out(), static_cast<uint64_t>(plot->counters().points_calculated) / 2);
    }
    const testing::OneTile tile = one_tile(free_view_of_preset(13, 400, 300));
    EXPECT_EQ(tile.escapes_waiting, 0U);
    EXPECT_GT(tile.escapes_worked_out, tile.counters.points_calculated / 2);
}

// The trace reads its rings in the ahead's line, so that line must hold what the raster
// holds: every code recorded, not_calculated elsewhere, and off_screen round the screen.
TEST(ContourAhead, HoldsEveryCodeTheTraceRecorded)
{
    for (const auto& [number, height] : {std::pair{0, int16_t{480}}, std::pair{5, int16_t{350}}}) {
        SCOPED_TRACE(number);
        ScriptedHooks hooks;
        auto plot = make_plot(hooks, preset_view(number), preset_table[number].iterations, height);
        plot->contour_plot();
        const PlotRaster& raster = plot->raster();
        const ContourAhead& ahead = plot->ahead();
        long differing = 0;
        for (uint32_t i = 0; i < uint32_t{screen_width} * static_cast<uint32_t>(height); ++i) {
            const pixel_ref pixel{static_cast<uint16_t>(i / 8), static_cast<uint8_t>(i % 8)};
            differing += ahead.recorded_code(ClassicScreen::slot(pixel)) != raster.read_point(pixel.byte_index, pixel.bit);
        }
        EXPECT_EQ(differing, 0);
        // Above and left of the first pixel, right of and below the last, lie off the screen.
        const uint32_t first = ClassicScreen::slot(pixel_ref{0, 0});
        const uint32_t last = ClassicScreen::slot(pixel_ref{raster.last_byte, 7});
        for (int k : {0, 1, 2, 3})
            EXPECT_EQ(ahead.recorded_code(ahead.neighbour(first, k)), off_screen) << "k " << k;
        for (int k : {4, 5, 6, 7})
            EXPECT_EQ(ahead.recorded_code(ahead.neighbour(last, k)), off_screen) << "k " << k;
    }
}

// A trace stopped with escapes worked out ahead counts the pixels it recorded and their
// steps, as the plain loop takes them, and nothing else.
TEST(ContourAhead, AStoppedTraceCountsOnlyWhatItRecorded)
{
    ScriptedHooks hooks;
    constexpr uint32_t max_iter = 256;
    auto plot = make_plot(hooks, preset_view(0), max_iter);
    constexpr long border_tests = 2236;  // one for each border pixel, then one a turn
    hooks.on_key_test = [&](long test) { hooks.keys_waiting = test > border_tests + 40; };
    EXPECT_THROW(plot->contour_plot(), PlotStopped);
    ASSERT_GT(plot->ahead().waiting(), 0U) << "the stop should leave escapes worked out ahead";

    const PlotRaster& raster = plot->raster();
    const auto scratch = std::make_unique<PlotRaster>();  // too big for the stack
    const PointEvaluator evaluator(plot->tables(), plot->colors(), *scratch, max_iter);
    int32_t points = 0;
    uint64_t steps = 0;
    for (uint16_t byte_index = 0; byte_index <= raster.last_byte; ++byte_index)
        for (uint8_t bit = 0; bit < 8; ++bit)
            if (raster.test_done(byte_index, bit)) {
                const PlanePoint c = evaluator.point_of(byte_index, bit);
                ++points;
                steps += std::min(escape_count(c.re, c.im, max_iter), max_iter);
            }
    EXPECT_EQ(plot->counters().points_calculated, points);
    EXPECT_EQ(plot->iterations(), steps);
}

}  // namespace
}  // namespace korvane
