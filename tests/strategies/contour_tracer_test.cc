/*
 * Drives the contour tracer on the 640-pixel-wide screen, first its parts alone and then whole
 * plots, and checks which pixels it evaluates, in what order and with how many keyboard tests.
 * Most tests build a trace by hand, sometimes set pixels and work lists first, then run the
 * seeding, the turns or the examination of one pixel and read the raster, lists and counters. The
 * scripted hooks are the clock: a callback at each keyboard test can record the state so far, or
 * report a waiting key and so stop the trace with an exception at a chosen point.
 */
#include "strategies/contour_tracer.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "plot_fixture.hh"

namespace korvane {
namespace {

using testing::linear_index;
using testing::make_plot;
using testing::one_colour_view;
using testing::pixel_at;
using testing::PlotStopped;
using testing::preset_view;
using testing::ScriptedHooks;
using testing::wholly_inside_plot;

// Pixels appear in the same event list by their linear index, which starts at 0, so a negative
// value cannot be mistaken for one.
constexpr int key_test_event = -1;

// The classic screen's contour tracer built from its pieces, as a plot builds its own, so
// that a test can run the trace's parts alone and set pixels and lists by hand first.
struct ClassicTrace {
    ClassicTrace(PlotHooks& hooks, const View& view, uint32_t max_iter, int16_t height)
        : evaluator(tables, colors, raster, max_iter), lists(raster, hooks),
          context(raster, evaluator, counters, hooks, tables), tracer(context, lists, ahead)
    {
        build_color_table(colors, max_iter, ColorScheme::cyclic);
        build_coordinate_tables(tables, screen_width, height, view);
        // The last byte and the limits are read out of the coordinate tables, so both steps must
        // follow the building of those tables.
        raster.last_byte = tables.last_byte;
        context.set_limits(tables);
        tracer.clear_ahead();
    }

    // Leaves a pixel as the trace would have left it with this colour code: on the raster,
    // and held by the look-ahead, where the trace reads its rings.
    void set_code(pixel_ref pixel, int16_t code)
    {
        testing::set_code(raster, pixel, code);
        ahead.hold(ClassicScreen::slot(pixel), code);
    }

    // Members are initialised in this order, whatever the constructor's list says. The tables,
    // raster, counters, lists and look-ahead must stay above the evaluator, context and tracer
    // that are built on them.
    CoordinateTables tables;
    ColorTable colors;
    PlotRaster raster;
    RunCounters counters;
    PointEvaluator evaluator;
    WorkLists lists;
    ContourAhead ahead;
    PlotContext context;
    ContourTracer tracer;
};

// Too big for the stack.
std::unique_ptr<ClassicTrace> make_trace(PlotHooks& hooks, const View& view, uint32_t max_iter,
                                         int16_t height = largest_screen_height)
{
    return std::make_unique<ClassicTrace>(hooks, view, max_iter, height);
}

// Numbers pixels as byte index times 8 plus bit does, so results compare directly with the done
// map. Column 100 of row 100 is 100 * 640 + 100 = 64100, which is byte 8012, bit 4.
int linear(int column, int row)
{
    return row * screen_width + column;
}

// Turns the done map into a history: every look appends the pixels evaluated since the last.
class DoneMapWatch {
public:
    // Holds only a reference, so the raster must outlive the watch. Nothing counts as seen at
    // first: the first look reports whatever is done by then.
    explicit DoneMapWatch(const PlotRaster& raster) : m_raster(raster) {}

    // Pixels found in one look come out in raster order, not in the order of evaluation. The
    // history is exact only if at most one pixel is evaluated between two looks.
    void look(std::vector<int>& events)
    {
        for (size_t i = 0; i < raster_bytes; ++i) {
            // Compares eight bytes at once at every multiple of 8. Adding 7 here and the loop's
            // own 1 moves on to the next block.
            if (i % 8 == 0 && std::equal(&m_seen[i], &m_seen[i] + 8, &m_raster.done_map[i])) {
                i += 7;  // most of the map has not changed since the last look
                continue;
            }
            // Bits set now that were not set at the last look: seen 1000 and done 1100 give 0100.
            // A pixel evaluated a second time changes no bit, so it makes no event.
            const uint8_t fresh = m_raster.done_map[i] & static_cast<uint8_t>(~m_seen[i]);
            for (int bit = 0; bit < 8; ++bit)
                if (fresh & bit_mask[bit])
                    events.push_back(static_cast<int>(i) * 8 + bit);
            m_seen[i] |= fresh;
        }
    }

private:
    const PlotRaster& m_raster;
    std::array<uint8_t, raster_bytes> m_seen{};
};

// The border once around: top row rightward, right column down, bottom row leftward,
// left column up; the corners belong to the two rows.
std::vector<int> border_walk(int height)
{
    std::vector<int> walk;
    for (int column = 0; column < screen_width; ++column)
        walk.push_back(linear(column, 0));
    for (int row = 1; row < height - 1; ++row)
        walk.push_back(linear(screen_width - 1, row));
    for (int column = screen_width - 1; column >= 0; --column)
        walk.push_back(linear(column, height - 1));
    for (int row = height - 2; row >= 1; --row)
        walk.push_back(linear(0, row));
    return walk;
}

// Counts the band codes with at least one pixel on their stack; a top of -1 means an empty stack.
// Inside pixels are left out, as the loop ends below their code.
int16_t band_colours_waiting(const WorkLists& lists)
{
    int16_t bands = 0;
    for (int16_t code = 1; code < inside_code; ++code)
        bands += lists.top_of_band(code) >= 0;
    return bands;
}

// Counts distinct pixels, so one evaluated twice counts once here but twice in points_calculated.
long done_bits(const PlotRaster& raster)
{
    long bits = 0;
    for (uint8_t byte : raster.done_map)
        bits += std::popcount(byte);
    return bits;
}

TEST(Seeding, TestsTheKeyboardThenEvaluatesEachBorderPixelOnceInOrder)
{
    // Two whole rows and two columns without their corners: 2 * 640 + 2 * 478 = 2236, and 2 * 640
    // + 2 * 348 = 1976.
    const std::pair<int16_t, int32_t> screens[] = {{480, 2236}, {350, 1976}};
    for (const auto& [height, border_pixels] : screens) {
        SCOPED_TRACE(height);
        ScriptedHooks hooks;
        auto trace = make_trace(hooks, preset_view(0), 256, height);  // a border of many colours: no probe
        DoneMapWatch watch(trace->raster);
        std::vector<int> events;
        // Looking before recording the test puts the pixel evaluated since the last test ahead of
        // this one. Since a test precedes each pixel, a look finds one new pixel at most.
        hooks.on_key_test = [&](long) {
            watch.look(events);
            events.push_back(key_test_event);
        };

        trace->tracer.seed_border();
        // No keyboard test follows the last pixel, so it takes one more look to record it.
        watch.look(events);

        const std::vector<int> walk = border_walk(height);
        ASSERT_EQ(walk.size(), static_cast<size_t>(border_pixels));
        EXPECT_EQ(trace->counters.points_calculated, border_pixels);
        std::vector<int> expected;
        for (int pixel : walk) {
            expected.push_back(key_test_event);
            expected.push_back(pixel);
        }
        // The comparison below runs through both lists in step, so their lengths must agree first.
        ASSERT_EQ(events.size(), expected.size());
        const auto mismatch = std::mismatch(events.begin(), events.end(), expected.begin());
        EXPECT_TRUE(mismatch.first == events.end()) << "first difference at event " << mismatch.first - events.begin();
        // The walk ends going up the left column, one row below the corner that the top row
        // already covered.
        EXPECT_EQ(events.back(), linear(0, 1));
    }
}

TEST(Seeding, AKeyStopsTheSeedingBeforeTheNextPixel)
{
    // Tests are numbered from 1 and each comes before its pixel: stopping at test 1 leaves nothing
    // evaluated, stopping at test 700 leaves 699.
    for (long stop_at : {1L, 700L}) {
        ScriptedHooks hooks;
        auto plot = make_plot(hooks, preset_view(0), 256);
        hooks.on_key_test = [&](long test) { hooks.keys_waiting = test >= stop_at; };
        EXPECT_THROW(plot->contour_plot(), PlotStopped);
        EXPECT_EQ(plot->counters().points_calculated, stop_at - 1);
    }
}

TEST(Seeding, AOneBandWindowIsProbedAlongTheWholeMiddleRow)
{
    struct Screen {
        int16_t height;
        int32_t border_pixels;
        int probe_row;
    };
    for (const Screen& s : {Screen{480, 2236, 240}, Screen{350, 1976, 175}}) {
        SCOPED_TRACE(s.height);
        ScriptedHooks hooks;
        auto trace = make_trace(hooks, one_colour_view, 256, s.height);
        trace->tracer.seed_border();

        // The probe evaluates all 640 pixels of the row, though its two ends are border pixels
        // already done: 2236 + 640 = 2876 evaluations, but 2874 pixels done.
        const int32_t points = s.border_pixels + screen_width;
        EXPECT_EQ(trace->counters.points_calculated, points);
        EXPECT_EQ(hooks.key_tests, points);
        EXPECT_EQ(done_bits(trace->raster), points - 2) << "the row's first and last pixels are evaluated twice";
        const auto& done = trace->raster.done_map;
        EXPECT_TRUE(std::all_of(done.begin() + s.probe_row * bytes_per_row,
                                done.begin() + (s.probe_row + 1) * bytes_per_row, [](uint8_t b) { return b == 0xFF; }));
        // Every evaluation is stored, the repeats too: a full band stack, the rest in far_spill.
        const WorkLists& lists = trace->lists;
        // The top is an index, so a full stack holds band_stack_limit + 1 pixels. The rest of the
        // points go to far_spill, whose top is again one less than their number.
        EXPECT_EQ(lists.top_of_band(1), band_stack_limit);
        EXPECT_EQ(lists.far_spill_top, points - (band_stack_limit + 1) - 1);
        EXPECT_EQ(lists.near_spill_top, -1);
    }
}

TEST(Seeding, TheProbeStopsAtThePixelOfAnotherColour)
{
    // A one-band border around the whole set: the middle row runs into the set.
    ScriptedHooks hooks;
    auto trace = make_trace(hooks, preset_view(2), 512);
    trace->tracer.seed_border();

    const auto code_at = [&](int column) {
        const pixel_ref pixel = pixel_at(column, 240);
        return trace->raster.read_point(pixel.byte_index, pixel.bit);
    };
    // Finds the first pixel of the row whose code is not 1. If the probe had stopped early, that
    // pixel would be uncalculated, which the check after the loop rules out.
    int column = 0;
    while (column < screen_width - 1 && code_at(column) == 1)
        ++column;
    ASSERT_LT(column, screen_width - 1) << "the middle row should leave the border's band";
    EXPECT_NE(code_at(column), not_calculated);
    // The probe evaluates columns 0 to this one inclusive, which is column + 1 points, with column
    // 0 counted again after the border.
    EXPECT_EQ(trace->counters.points_calculated, 2236 + column + 1);
    // The last column is left out because it belongs to the border and has been evaluated.
    for (int after = column + 1; after < screen_width - 1; ++after)
        EXPECT_EQ(code_at(after), not_calculated) << after;
}

struct NoProbeCase {
    std::string name;
    View view;
    uint32_t max_iter;
    bool inside_on_border;
    int16_t band_colours_at_least;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of the
// bytes of the struct.
void PrintTo(const NoProbeCase& c, std::ostream* out)
{
    *out << c.name;
}

class NoProbe : public ::testing::TestWithParam<NoProbeCase> {};

TEST_P(NoProbe, OnlyTheBorderIsEvaluated)
{
    const NoProbeCase& c = GetParam();
    ScriptedHooks hooks;
    auto trace = make_trace(hooks, c.view, c.max_iter);
    trace->tracer.seed_border();

    // First make sure the window's border is what the case is about.
    ASSERT_EQ(trace->lists.top_of_band(inside_code) >= 0, c.inside_on_border);
    // Without these two checks a view whose border had changed could pass or fail for a reason
    // unrelated to the case.
    ASSERT_GE(band_colours_waiting(trace->lists), c.band_colours_at_least);
    EXPECT_EQ(trace->counters.points_calculated, 2236);
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Borders, NoProbe,
    ::testing::Values(
        // Along the real axis from outside the set into it: one band, then inside points.
        NoProbeCase{"inside_and_one_band", View{0.3, -2.5, 0.001, -0.001}, 1, true, 1},
        NoProbeCase{"two_bands", View{3.0, 1.0, 0.5, -0.5}, 256, false, 2},
        NoProbeCase{"wholly_inside", preset_view(wholly_inside_plot), 1024, true, 0}),
    [](const auto& info) { return info.param.name; });

// Every border pixel reaches max_iter, so both counters equal the border's length, and the trace
// that follows the seeding adds no point.
TEST(ContourPlot, AWindowWhollyInsideEvaluatesOnlyItsBorder)
{
    ScriptedHooks hooks;
    auto plot = make_plot(hooks, preset_view(wholly_inside_plot), 1024);
    plot->contour_plot();
    EXPECT_EQ(plot->counters().points_calculated, 2236);
    EXPECT_EQ(plot->counters().points_at_max_iter, 2236);
    EXPECT_EQ(hooks.bells, 0);
}

// The turn begins with its keyboard test and still moves on to the first pair, although all the
// lists are empty.
TEST(TraceContours, WithNothingWaitingMakesOneTurnAndEnds)
{
    ScriptedHooks hooks;
    auto trace = make_trace(hooks, one_colour_view, 256);
    trace->tracer.trace_contours();
    EXPECT_EQ(hooks.key_tests, 1);
    EXPECT_EQ(trace->tracer.current_pair(), std::make_pair(int16_t{1}, int16_t{2}));
}

TEST(TraceContours, PairsComeInTheirCycleOnePerKeyTest)
{
    constexpr std::pair<int, int> cycle[] = {{1, 2},   {2, 3},   {3, 4},   {4, 5},   {5, 6},   {6, 7},
                                             {7, 8},   {8, 9},   {9, 10},  {10, 11}, {11, 12}, {12, 13},
                                             {13, 14}, {14, 15}, {15, 1},  {16, 1}};
    constexpr long turns = 40;
    ScriptedHooks hooks;
    auto trace = make_trace(hooks, preset_view(wholly_inside_plot), 1024);  // enough waiting for many turns
    trace->tracer.seed_border();
    // Seeding tests the keyboard too, once for each pixel. Starting again from 0 makes the test's
    // number the number of the turn it opens.
    hooks.key_tests = 0;  // count the turns only
    std::vector<std::pair<int, int>> pairs;
    // Runs before the turn picks its pair, so test number t sees the pair of turn t - 1. Stopping
    // at test 41 gives 41 entries, the first of them from before any turn.
    hooks.on_key_test = [&](long test) {
        pairs.emplace_back(trace->tracer.current_pair());
        hooks.keys_waiting = test > turns;
    };

    EXPECT_THROW(trace->tracer.trace_contours(), PlotStopped);

    ASSERT_EQ(pairs.size(), static_cast<size_t>(turns + 1));
    EXPECT_EQ(pairs[0], std::make_pair(0, 0)) << "no pair before the first turn";
    // Entry 0 belongs to no turn, hence the shift by one: turn 16 expects {16, 1} and turn 17 is
    // back at {1, 2}.
    for (long turn = 1; turn <= turns; ++turn)
        EXPECT_EQ(pairs[turn], cycle[(turn - 1) % 16]) << "turn " << turn;
}

TEST(TraceContours, TheFirstTurnDrainsPairOneTwoWithoutTestingTheKeyboard)
{
    ScriptedHooks hooks;
    auto trace = make_trace(hooks, one_colour_view, 256);  // whatever it evaluates comes out colour 1
    const PlotRaster& raster = trace->raster;
    WorkLists& lists = trace->lists;
    // A colour-1 pixel beside a colour-5 one: the trace goes once around the colour-5 pixel.
    const pixel_ref start = pixel_at(100, 100);
    const pixel_ref other = pixel_at(101, 100);
    const pixel_ref lone_2 = pixel_at(400, 300);
    const pixel_ref lone_3 = pixel_at(300, 300);
    trace->set_code(start, 1);
    trace->set_code(other, 5);
    trace->set_code(lone_2, 2);
    trace->set_code(lone_3, 3);
    lists.push_point(1, start);
    lists.push_point(2, lone_2);
    lists.push_point(3, lone_3);
    // The first test lets one whole turn run and the second ends the trace, so what is checked
    // below is the work of pair 1 and 2 alone.
    hooks.on_key_test = [&](long test) { hooks.keys_waiting = test >= 2; };

    EXPECT_THROW(trace->tracer.trace_contours(), PlotStopped);

    EXPECT_EQ(hooks.key_tests, 2);
    EXPECT_EQ(trace->counters.points_calculated, 7) << "the colour-5 pixel's other neighbours";
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const pixel_ref p = pixel_at(101 + dx, 100 + dy);
            EXPECT_EQ(raster.test_done(p.byte_index, p.bit), 1) << dx << "," << dy;
        }
    // The four pixels set by hand count as done too, besides the seven evaluated. The lone pixels
    // have no neighbour of another colour and so add none.
    EXPECT_EQ(done_bits(raster), 4 + 7);
    EXPECT_EQ(lists.top_of_band(1), -1);
    EXPECT_EQ(lists.top_of_band(2), -1);
    // Colour 3 is not in the first pair, so its single pixel still waits at index 0.
    EXPECT_EQ(lists.top_of_band(3), 0);
}

// Where neighbour k lies, by neighbour_index: up-left, up, up-right, left, right,
// down-left, down, down-right.
constexpr int ring_dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
// Steps by k: k = 2 is one right and one up, which is 639 back in the linear index.
constexpr int ring_dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

TEST(ExaminePoint, TheRingCarriesAcrossByteAndRowEnds)
{
    ScriptedHooks hooks;
    auto trace = make_trace(hooks, one_colour_view, 256);
    ContourTracer& tracer = trace->tracer;
    // Both ends of a row, both sides of a byte boundary and a column within a byte. At column 0 of
    // row 10 the left neighbour is 6400 - 1 = 6399, the last pixel of row 9.
    for (int column : {0, 7, 8, 100, 639}) {
        SCOPED_TRACE(column);
        tracer.examine(pixel_at(column, 10), 1);
        // In the raster read as one line the ring lies 1, 639, 640 and 641 pixels away.
        for (int k = 0; k < 8; ++k) {
            const pixel_ref pixel = tracer.neighbour_pixel(k);
            EXPECT_EQ(pixel.byte_index * 8 + pixel.bit,
                      linear(column, 10) + ring_dy[k] * screen_width + ring_dx[k])
                << "k " << k;
        }
    }
}

TEST(ExaminePoint, TheFirstPixelOfTheScreenLiesOnABorder)
{
    ScriptedHooks hooks;
    auto trace = make_trace(hooks, one_colour_view, 256);
    ContourTracer& tracer = trace->tracer;
    EXPECT_EQ(tracer.examine(pixel_at(0, 0), 1), 1);
    // The four neighbours before pixel 0 would have negative indices and read as -1, off the
    // screen; that differs from code 1 and makes a border. The other four are not yet calculated.
    constexpr int8_t codes[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
    // A neighbour is wanted if it touches one that differs. Only the one down and right touches
    // none of the four off the screen.
    constexpr uint8_t wanted[8] = {1, 1, 1, 1, 1, 1, 1, 0};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(tracer.neighbour_code(k), codes[k]) << "k " << k;
        EXPECT_EQ(tracer.neighbour_wanted(k), wanted[k] != 0) << "k " << k;
    }

    // Only the wanted neighbours on the screen are evaluated: right, and the two below
    // (the first below lies at the end of the top row).
    tracer.expand();
    EXPECT_EQ(trace->counters.points_calculated, 3);
    const WorkLists& lists = trace->lists;
    // The view gives every evaluated pixel code 1, so all three land on that band's stack, stored
    // at index 0, in the order of k.
    ASSERT_EQ(lists.top_of_band(1), 2);
    const int expected[] = {linear(1, 0), linear(639, 0), linear(0, 1)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(linear_index({lists.band_stack[0][i].byte_index, lists.band_stack[0][i].bit}), expected[i]);
}

TEST(ExaminePoint, ADifferingNeighbourWantsTheRingMembersBesideIt)
{
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        ScriptedHooks hooks;
        auto trace = make_trace(hooks, one_colour_view, 256);
        ContourTracer& tracer = trace->tracer;
        trace->set_code(pixel_at(100 + ring_dx[k], 100 + ring_dy[k]), 7);

        EXPECT_EQ(tracer.examine(pixel_at(100, 100), 3), 1);
        int wanted_count = 0;
        for (int j = 0; j < 8; ++j) {
            // Two ring members touch when they differ by at most one column and one row. A corner
            // such as k = 0 touches two others, k = 1 and 3; a side such as k = 1 touches four, k
            // = 0, 2, 3 and 4.
            const bool touches = j != k && std::abs(ring_dx[j] - ring_dx[k]) <= 1 && std::abs(ring_dy[j] - ring_dy[k]) <= 1;
            EXPECT_EQ(tracer.neighbour_wanted(j), touches) << "j " << j;
            wanted_count += touches;
        }

        tracer.expand();
        EXPECT_EQ(trace->counters.points_calculated, wanted_count);
        // Expanding also updates the ring's codes: the wanted members now hold the view's colour
        // 1, the differing one keeps its 7 and the rest stay uncalculated.
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(tracer.neighbour_code(j), j == k ? 7 : tracer.neighbour_wanted(j) ? 1 : 0)
                << "j " << j;
    }
}

TEST(ExaminePoint, OnlyACalculatedNeighbourOfAnotherCodeMakesABorder)
{
    struct Ring {
        const char* name;
        int16_t neighbour_code;
        int16_t result;
    };
    for (const Ring& r : {Ring{"uncalculated", not_calculated, 0}, Ring{"same_band", 3, 0}, Ring{"inside", inside_code, 1}}) {
        SCOPED_TRACE(r.name);
        ScriptedHooks hooks;
        auto trace = make_trace(hooks, one_colour_view, 256);
        ContourTracer& tracer = trace->tracer;
        // For the uncalculated case nothing is set, as a fresh trace already has the whole ring
        // that way.
        if (r.neighbour_code != not_calculated)
            for (int k = 0; k < 8; ++k)
                trace->set_code(pixel_at(100 + ring_dx[k], 100 + ring_dy[k]), r.neighbour_code);
        EXPECT_EQ(tracer.examine(pixel_at(100, 100), 3), r.result);
    }
}

}  // namespace
}  // namespace korvane
