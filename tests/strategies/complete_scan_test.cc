/*
 * Runs the complete scan over the classic screen and checks what it leaves behind: the counters,
 * the done map, and when the keyboard is tested. The scripted hooks read the plot's counters
 * during the scan, so a hook records how many pixels were finished at the moment of each key test.
 * The scan works through the raster in bytes of eight pixels, which is why the expected figures
 * are byte numbers times 8. A key may be taken without disturbing the scan, or may end it by
 * throwing through it.
 */
#include "strategies/complete_scan.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plot_fixture.hh"

namespace korvane {
namespace {

using testing::make_plot;
using testing::one_colour_view;
using testing::PlotStopped;
using testing::preset_view;
using testing::ScriptedHooks;
using testing::wholly_inside_plot;

struct ScanScreen {
    int16_t height;
    int32_t pixels;
    long key_tests;
};

// Both test counts follow from the byte count. 307200 pixels are 38400 bytes, and tests before
// bytes 63, 127, ... reach 63 + 64 * 599 = 38399, the last byte, so there are 600. 224000 pixels
// are 28000 bytes, where the 437th test comes before byte 27967 and the next would fall past the
// end.
constexpr ScanScreen scan_screens[] = {{480, 307200, 600}, {350, 224000, 437}};

// Every case on one thread and with its evaluations shared among three: the keyboard, the
// counts and the picture must not tell them apart.
class CompleteScan : public ::testing::TestWithParam<int> {
protected:
    static void scan(Plot& plot) { plot.complete_scan(GetParam()); }
};

TEST_P(CompleteScan, EvaluatesEveryPixelOnceAndNothingBeyondTheScreen)
{
    for (const ScanScreen& s : scan_screens) {
        SCOPED_TRACE(s.height);
        ScriptedHooks hooks;
        auto plot = make_plot(hooks, one_colour_view, 256, s.height);
        scan(*plot);

        EXPECT_EQ(plot->counters().points_calculated, s.pixels);
        EXPECT_EQ(plot->counters().points_at_max_iter, 0);
        const auto& done = plot->raster().done_map;
        // One done byte covers eight pixels, so the screen ends at byte 38400 or 28000. On the
        // lower screen the map goes on past that point, and those bytes must stay zero.
        const auto screen_end = done.begin() + s.pixels / 8;
        EXPECT_TRUE(std::all_of(done.begin(), screen_end, [](uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::all_of(screen_end, done.end(), [](uint8_t b) { return b == 0; }));
    }
}

TEST_P(CompleteScan, AWindowWhollyInsideHasEveryPointAtTheLimit)
{
    ScriptedHooks hooks;
    auto plot = make_plot(hooks, preset_view(wholly_inside_plot), 16);  // no point there ever escapes
    scan(*plot);
    EXPECT_EQ(plot->counters().points_calculated, 307200);
    EXPECT_EQ(plot->counters().points_at_max_iter, 307200);
}

TEST_P(CompleteScan, ASecondSetUpScansItsOwnView)
{
    ScriptedHooks hooks;
    auto plot = make_plot(hooks, one_colour_view, 16);
    plot->set_up(preset_view(wholly_inside_plot), 16, ColorScheme::cyclic, screen_width, largest_screen_height);
    scan(*plot);
    EXPECT_EQ(plot->counters().points_at_max_iter, 307200);
}

TEST_P(CompleteScan, TestsTheKeyboardBeforeByte63AndThenEvery64Bytes)
{
    for (const ScanScreen& s : scan_screens) {
        SCOPED_TRACE(s.height);
        ScriptedHooks hooks;
        auto plot = make_plot(hooks, one_colour_view, 256, s.height);
        std::vector<int32_t> points_at_test;
        // The hook runs before the byte it precedes is evaluated, so the first test must see 63 *
        // 8 = 504 points, with three threads as with one.
        hooks.on_key_test = [&](long) { points_at_test.push_back(plot->counters().points_calculated); };
        scan(*plot);

        ASSERT_EQ(points_at_test.size(), static_cast<size_t>(s.key_tests));
        for (size_t i = 0; i < points_at_test.size(); ++i)
            ASSERT_EQ(points_at_test[i], (63 + 64 * static_cast<int32_t>(i)) * 8) << "test " << i;
        EXPECT_EQ(hooks.keys_taken, 0);
    }
}

TEST_P(CompleteScan, WaitingKeysAreTakenOneATestAndTheScanGoesOn)
{
    ScriptedHooks hooks;
    auto plot = make_plot(hooks, one_colour_view, 256);
    hooks.keys_waiting = 2;  // typed before the scan started
    std::vector<int32_t> points_at_take;
    hooks.on_scan_key = [&] { points_at_take.push_back(plot->counters().points_calculated); };
    scan(*plot);

    EXPECT_EQ(points_at_take, (std::vector<int32_t>{63 * 8, 127 * 8}));
    EXPECT_EQ(plot->counters().points_calculated, 307200);
    EXPECT_EQ(hooks.key_tests, 600);
}

TEST_P(CompleteScan, AKeyThatEndsTheProgramLeavesTheScanAtItsTest)
{
    ScriptedHooks hooks;
    auto plot = make_plot(hooks, one_colour_view, 256);
    // Only the third test finds a key. It comes before byte 63 + 2 * 64 = 191, so bytes 0 to 190
    // are complete and byte 191 is untouched when the exception leaves the scan.
    hooks.on_key_test = [&](long test) { hooks.keys_waiting = test == 3; };
    hooks.on_scan_key = [] { throw PlotStopped{}; };  // as F10 does

    EXPECT_THROW(scan(*plot), PlotStopped);
    EXPECT_EQ(plot->counters().points_calculated, 191 * 8);
    EXPECT_EQ(plot->raster().done_map[190], 0xFF);
    EXPECT_EQ(plot->raster().done_map[191], 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, CompleteScan, ::testing::Values(1, 3),
                         [](const auto& info) { return "threads" + std::to_string(info.param); });

}  // namespace
}  // namespace korvane
