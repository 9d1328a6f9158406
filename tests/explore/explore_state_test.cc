/*
 * Drives an ExploreState through timed actions and checks the view, zoom, history length and
 * message that come out. Most tests start from preset 0 fitted to one picture size, call apply()
 * with a hand-made time, and compare the view with one worked out separately. The times matter:
 * steps of one kind that come close together share one history entry, so tests that count or
 * retrace entries space their steps a second apart. Messages are checked as well, since an empty
 * string means the step was taken and a text says why it was not.
 */
#include "explore/explore_state.hh"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/band_palette.hh"
#include "plots/preset_table.hh"
#include "plots/window_shape.hh"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Odd sizes put a pixel exactly on the centre: columns run 0 to 640 and rows 0 to 480, so the
// middle is (320, 240) with no half pixel.
constexpr PixelSize picture{641, 481};
constexpr PicturePoint middle{320, 240};

// The limit of 256 and preset number 0 are the starting values that later expectations build on,
// such as 512 after one limit_up.
ExploreState plot_zero_state()
{
    return ExploreState(fitted_view(preset_window(0).window, picture, 256), picture, 0);
}

// The time is counted from an arbitrary zero, and only the gaps between steps decide what joins a
// burst.
struct Step {
    Action action;
    milliseconds at;
};

// The bare command converts to an Action that carries no point, which is how the Julia test asks
// for the case without a pointer.
Action act(Command command)
{
    return command;
}

Action wheel(PicturePoint point)
{
    return Action{Command::zoom_about, point, 2};
}

// After each of the steps: how many views lie behind, and how far the view is zoomed in.
TEST(ExploreState, StepsOfOneKindInABurstMakeOneStepOfTheHistory)
{
    // Here zoom is the magnification relative to the starting view, so three doublings give 8.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        size_t history;
        long double zoom;
    };
    // Gaps of 30 and 40 ms join a burst, while 300 ms starts a new entry. The held key shows both:
    // its first step stands alone, the pause of 500 ms ends that entry, and the next three share a
    // second one, giving history 2 and zoom 16. The pointer may drift within a wheel burst, but
    // zooming in and zooming out count as different kinds, so that pair leaves two entries
    // although the zoom is back at 1.
    const Case cases[] = {
        {"one zoom", {{act(Command::zoom_in), 0ms}}, 1, 2},
        {"a burst of wheel steps", {{wheel({10, 10}), 0ms}, {wheel({10, 10}), 40ms}, {wheel({12, 9}), 80ms}}, 1, 8},
        {"a held key's repeats", {{act(Command::zoom_in), 0ms}, {act(Command::zoom_in), 500ms},
                                  {act(Command::zoom_in), 530ms}, {act(Command::zoom_in), 560ms}}, 2, 16},
        {"steps far apart", {{act(Command::zoom_in), 0ms}, {act(Command::zoom_in), 300ms}}, 2, 4},
        {"steps of two kinds", {{act(Command::zoom_in), 0ms}, {act(Command::pan_left), 10ms},
                                {act(Command::zoom_in), 20ms}}, 3, 4},
        {"back ends a burst", {{act(Command::zoom_in), 0ms}, {act(Command::zoom_in), 10ms}, {act(Command::back), 20ms},
                               {act(Command::zoom_in), 30ms}}, 1, 2},
        {"back with nothing behind", {{act(Command::back), 0ms}}, 0, 1},
        {"an action that changes nothing", {{act(Command::help), 0ms}, {act(Command::save), 10ms}}, 0, 1},
        {"zoom in and out again", {{act(Command::zoom_in), 0ms}, {act(Command::zoom_out), 10ms}}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case keeps the history and the time of the last step from leaking
        // into the next.
        ExploreState state = plot_zero_state();
        for (const Step& step : c.steps)
            state.apply(step.action, step.at);
        EXPECT_EQ(state.history_length(), c.history);
        EXPECT_NEAR(static_cast<double>(state.zoom()), static_cast<double>(c.zoom), 1e-12);
    }
}

TEST(ExploreState, BackGoesThroughTheViewsInTurn)
{
    // The views are recorded as they appear, the first included, so six moves leave seven views to
    // walk back through.
    ExploreState state = plot_zero_state();
    std::vector<ExploreView> seen{state.view()};
    // One move of each sort: zoom, pan, limit, colours, scan and box. A change of drawing settings
    // must be undone by back just like a change of place.
    const Action moves[] = {act(Command::zoom_in), act(Command::pan_right), act(Command::limit_up),
                            act(Command::toggle_colors), act(Command::toggle_scan),
                            Action{Command::box, PicturePoint{10, 10}, PicturePoint{100, 50}}};
    milliseconds now{0};
    for (const Action& move : moves) {
        // A second between moves keeps them out of one burst; the inequality below makes sure that
        // each move really left a new view to return to.
        EXPECT_EQ(state.apply(move, now += 1000ms), "");
        EXPECT_NE(state.view(), seen.back());
        seen.push_back(state.view());
    }
    // Starts at the last view and expects the one before it after each back, down to index 0. One
    // more back must then be refused with a message and leave the first view in place.
    for (size_t i = seen.size() - 1; i > 0; --i) {
        EXPECT_EQ(state.apply(act(Command::back), now += 1000ms), "");
        EXPECT_EQ(state.view(), seen[i - 1]) << i;
    }
    EXPECT_EQ(state.apply(act(Command::back), now += 1000ms), "this is the first view");
    EXPECT_EQ(state.view(), seen.front());
}

TEST(ExploreState, AClickCentresOnItsPointAndTheWheelKeepsItsPointInPlace)
{
    const PicturePoint point{100, 50};
    struct Case {
        const char* name;
        Action action;
        PicturePoint lands_at;  // where the plane's point under `point` is afterwards
        long double zoom;
    };
    const Case cases[] = {
        {"click: zoom in by 2 centred", Action{Command::zoom_to, point, 2}, middle, 2},
        {"right click: zoom out by 2 centred", Action{Command::zoom_to, point, 0.5L}, middle, 0.5L},
        {"wheel: about the pointer", Action{Command::zoom_about, point, 2}, point, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExploreState state = plot_zero_state();
        // The plane point must be taken before the action, because the same pixel may show another
        // point afterwards.
        const PlanePoint target = plane_point(state.view(), picture, point);
        state.apply(c.action, 0ms);
        const PlanePoint now = plane_point(state.view(), picture, c.lands_at);
        EXPECT_NEAR(static_cast<double>(now.re), static_cast<double>(target.re), 1e-15);
        EXPECT_NEAR(static_cast<double>(now.im), static_cast<double>(target.im), 1e-15);
        EXPECT_NEAR(static_cast<double>(state.zoom()), static_cast<double>(c.zoom), 1e-12);
    }
}

// A zoom about the centre moves it by nothing: its digits stay as they were, also in the
// printed command.
TEST(ExploreState, ZoomingAboutTheCentreLeavesItsDigitsAlone)
{
    // The pixel steps here are span / 399 and the middle falls between pixels, so computing the
    // centre as an edge plus a number of steps would round. That is why the comparisons below are
    // exact, without a tolerance.
    constexpr PixelSize terminal{400, 312};  // 100 x 39 cells of 4 x 8: no step is exact
    constexpr PicturePoint its_middle{199.5L, 155.5L};
    const Action actions[] = {act(Command::zoom_in), act(Command::zoom_out), Action{Command::zoom_about, its_middle, 2},
                              Action{Command::zoom_to, its_middle, 2}, Action{Command::zoom_to, its_middle, 0.5L}};
    ExploreState state(fitted_view(preset_window(0).window, terminal, 256), terminal, 0);
    milliseconds now{0};
    for (const Action& action : actions) {
        state.apply(action, now += 1s);
        EXPECT_EQ(state.view().place.center.re, -0.5L) << static_cast<int>(action.command);
        EXPECT_EQ(state.view().place.center.im, 0) << static_cast<int>(action.command);
    }
    // The space after the 0 is part of the search: it proves that no further digits follow, as a
    // tiny rounding error in the imaginary part would add.
    EXPECT_NE(render_command(state.view(), terminal, "a.png").find("--center -0.5,0 "), std::string::npos);
}

TEST(ExploreState, ZoomingStopsWithAMessageWhereExtendedPrecisionEnds)
{
    // Zooming near the corner moves the centre at each step, so its coordinates need more and more
    // digits. The bound of 100 keeps the loop finite if no refusal ever comes.
    ExploreState state = plot_zero_state();
    const PicturePoint near_edge{3, 5};
    std::string message;
    int zooms = 0;
    for (; zooms < 100 && message.empty(); ++zooms)
        message = state.apply(Action{Command::zoom_about, near_edge, 2}, milliseconds{zooms * 1000});
    EXPECT_NE(message.find("too fine"), std::string::npos) << message;
    // The refused step leaves the view as it was: the last one that can be traced.
    EXPECT_EQ(view_fault(state.view(), picture), "");
    // The loop counts the refused call too, so the accepted steps, each its own entry at a
    // second's distance, are one fewer than zooms.
    EXPECT_EQ(state.history_length(), static_cast<size_t>(zooms - 1));
    // Each accepted step doubles the zoom: 43 doublings give about 8.8e12, so at least 44 are
    // needed to pass this bound.
    EXPECT_GT(state.zoom(), 1e13L);
    // Panning and zooming out still work from there.
    EXPECT_EQ(state.apply(act(Command::pan_left), 1000s), "");
    // These times lie beyond the loop's last possible one of 99 s, so the clock given to apply()
    // keeps moving forward.
    EXPECT_EQ(state.apply(act(Command::zoom_out), 2000s), "");
}

TEST(ExploreState, TheJuliaKeySwitchesToTheSetOfThePointAndBack)
{
    struct Case {
        const char* name;
        Action action;
        PicturePoint c_at;
    };
    const Case cases[] = {
        {"at the pointer", Action{Command::julia, PicturePoint{100, 50}}, {100, 50}},
        {"at the centre without a pointer", act(Command::julia), middle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExploreState state = plot_zero_state();
        state.apply(act(Command::zoom_in), 0s);
        state.apply(act(Command::limit_up), 1s);
        // Zoom 2 and limit 512 differ from the starting values, so the test can tell what the
        // Julia view takes over (the limit) from what it resets (centre and zoom).
        const ExploreView mandelbrot = state.view();
        const PlanePoint point = plane_point(mandelbrot, picture, c.c_at);
        state.apply(c.action, 2s);
        EXPECT_TRUE(state.view().julia);
        EXPECT_EQ(state.view().julia->re, point.re);
        EXPECT_EQ(state.view().julia->im, point.im);
        EXPECT_EQ(state.view().max_iter, 512u);
        EXPECT_EQ(state.view().place.center.re, 0);
        EXPECT_NEAR(static_cast<double>(state.zoom()), 1, 1e-12);
        // Moving about in the Julia set must not disturb the remembered Mandelbrot view. Leaving
        // the set is itself a step of the history, so back then returns to the Julia view.
        state.apply(act(Command::zoom_in), 3s);
        state.apply(act(Command::julia), 4s);
        EXPECT_EQ(state.view(), mandelbrot);
        state.apply(act(Command::back), 5s);
        EXPECT_TRUE(state.view().julia);
    }
}

TEST(ExploreState, ThePresetKeysStepRoundTheTableKeepingTheDrawing)
{
    struct Case {
        int16_t from;
        Command command;
        int16_t to;
    };
    // The table's last row is 34, so next wraps from 34 to 0 and previous from 0 to 34.
    const Case cases[] = {{0, Command::next_preset, 1},
                          {33, Command::next_preset, 34},
                          {34, Command::next_preset, 0},
                          {0, Command::previous_preset, 34},
                          {5, Command::previous_preset, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const plot_preset& from = preset_table.at(static_cast<size_t>(c.from));
        // The odd limit of 99 would show up in the result if the new preset kept the old limit
        // instead of taking its own row's iterations.
        ExploreState state(fitted_view(FreeWindow{from.x_min, from.x_max, from.y_min, from.y_max}, picture, 99),
                           picture, c.from);
        state.apply(act(Command::toggle_colors), 0s);
        state.apply(act(c.command), 1s);
        const plot_preset& to = preset_table.at(static_cast<size_t>(c.to));
        EXPECT_EQ(state.preset(), c.to);
        // The expected view is built from the target row alone, with only the logged colours
        // carried over from before.
        EXPECT_EQ(state.view(), [&] {
            ExploreView v = fitted_view(FreeWindow{to.x_min, to.x_max, to.y_min, to.y_max}, picture, to.iterations);
            v.colors = ColorScheme::logged;
            return v;
        }());
    }
}

// The explorer opens in 255 bands of ocean, cyclic; v goes round the palettes to vga and on;
// b and B step the bands, four B to the classic 15; neither moves the view, and a preset
// keeps them.
TEST(ExploreState, ThePaletteAndBandKeysChangeTheColoursAlone)
{
    ExploreState state = plot_zero_state();
    const ExploreView start = state.view();
    EXPECT_EQ(start.colors, ColorScheme::cyclic);
    milliseconds now{0};
    std::vector<std::string> names;
    // Each name is read before the key is applied, so the list begins with the opening palette;
    // after as many steps as there are palettes the index has wrapped to where it began.
    for (size_t i = 0; i < built_in_palettes().size(); ++i) {
        names.push_back(built_in_palettes()[state.view().palette].name);
        EXPECT_EQ(state.apply(act(Command::next_palette), now += 1s), "");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ocean", "fire", "grey", "rainbow", "vga"}));
    EXPECT_EQ(state.view(), start) << "round the palettes and back";

    std::vector<uint16_t> bands;
    for (const Command command : {Command::more_bands, Command::fewer_bands, Command::fewer_bands,
                                  Command::fewer_bands, Command::fewer_bands, Command::more_bands}) {
        state.apply(act(command), now += 1s);
        bands.push_back(state.view().bands);
    }
    // The first step up has no effect at 255, the top of the range. Four steps down then reach 15,
    // and one up gives 32.
    EXPECT_EQ(bands, (std::vector<uint16_t>{255, 128, 64, 32, 15, 32}));
    state.apply(act(Command::next_palette), now += 1s);
    ExploreView expected = start;
    expected.bands = 32;
    // Index 2 is fire, one step on from the opening ocean.
    expected.palette = 2;
    EXPECT_EQ(state.view(), expected);
    state.apply(act(Command::next_preset), now += 1s);
    EXPECT_EQ(state.view().bands, 32);
    EXPECT_EQ(state.view().palette, 2u);
    state.apply(act(Command::back), now += 1s);
    EXPECT_EQ(state.view(), expected);
}

TEST(ExploreState, AResizeKeepsTheViewUnlessItBecomesTooFine)
{
    ExploreState state = plot_zero_state();
    state.apply(act(Command::zoom_in), 0s);
    const ExploreView before = state.view();
    // Pixel steps across go from 640 to 1280, so each is half as wide, which is still far from the
    // precision limit at zoom 2.
    state.resize({1281, 961});
    EXPECT_EQ(state.view(), before);
    EXPECT_EQ(state.size(), (PixelSize{1281, 961}));

    ExploreState deep = plot_zero_state();
    std::string message;
    for (int i = 0; i < 100 && message.empty(); ++i)
        message = deep.apply(Action{Command::zoom_about, PicturePoint{3, 5}, 2}, milliseconds{i * 1000});
    // The loop stopped where one more halving of the step was refused. Going from 640 to 4000
    // steps divides it by 6.25, so the old view cannot stand at this size and resize() has to
    // leave one that can be traced.
    deep.resize({4001, 3001});
    EXPECT_EQ(view_fault(deep.view(), deep.size()), "");
}

}  // namespace
}  // namespace korvane
