// Whole runs of the program on the scripted platform: keys in; the transcript of the console,
// the exit status and the run counters out, compared exactly.

#include "flow/program_flow.hh"

#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "control/program_exit.hh"
#include "support/scripted_platform.hh"

namespace korvane {
namespace {

using testing::arrives_never;
using testing::ScriptedKey;
using testing::ScriptedPlatform;

// Key codes: the character, or 256 + the PC scan code.
constexpr uint16_t line_feed = 10;
constexpr uint16_t enter = 13;
// Sums such as 256 + 25 = 281 lie above every character code, so a scan code is never mistaken for
// a character.
constexpr uint16_t alt_p = 256 + 25;
constexpr uint16_t f1 = 256 + 59;
constexpr uint16_t f2 = 256 + 60;
constexpr uint16_t f10 = 256 + 68;
constexpr uint16_t up = 256 + 72;
constexpr uint16_t left = 256 + 75;
constexpr uint16_t right = 256 + 77;
constexpr uint16_t down = 256 + 80;

// A key that no poll during a plot sees: it is there only for the blocking reads after it.
ScriptedKey later(uint16_t code)
{
    // In a run that is to be completed, the keys for the waits afterwards need this mark, or the
    // plot's polls would see them.
    return {code, arrives_never};
}
// A key that arrives after this many key tests of the plot.
ScriptedKey after(long key_tests, uint16_t code)
{
    return {code, key_tests};
}

// These keys carry no arrival mark, so they are there at once.
std::vector<ScriptedKey> repeated(size_t count, uint16_t code)
{
    return std::vector<ScriptedKey>(count, ScriptedKey{code});
}

// Puts the lists end to end in the order given, which is the order in which the program reads the
// keys.
std::vector<ScriptedKey> joined(std::initializer_list<std::vector<ScriptedKey>> parts)
{
    std::vector<ScriptedKey> keys;
    for (const auto& part : parts)
        keys.insert(keys.end(), part.begin(), part.end());
    return keys;
}

// ---- The expected console texts ----

struct ExpectedPlot {
    int number;
    std::string description;
    // Held as text because the transcript is compared character by character; a double would have
    // to be printed again by the test.
    std::string x_max, x_min, y_max, y_min;  // as "%1.8f" prints them
    // The plot's own limit. The pages and the report take the limit in force as a separate
    // argument, since the chooser can change it.
    uint32_t iterations;
};

const ExpectedPlot plot_0{0, "standard, full view basic plot", "1.10000000", "-2.10000000", "1.20000000", "-1.20000000",
                          256};
// One step to the right of plot 0 in the chooser.
const ExpectedPlot plot_1{1, "standard, reduced full view plot", "4.00000000", "-4.00000000", "3.00000000",
                          "-3.00000000", 256};
// The last plot: a step left from plot 0 wraps to it, and a step right from it leads back to 0.
const ExpectedPlot plot_34{34, "null plot, to test iter/sec calc rate", "0.10000000", "0.09000000", "0.10000000",
                           "0.09000000", 1024};

const std::string bell = "<bell>";
// The bell and the hint at the end of a contour plot, and where the picture is finished.
const std::string contour_done = bell + "<hint fill>";
// A contour plot shows contour_done, waits for a key, shows this and waits again. A scan shows
// only this, and so has one wait.
const std::string picture_done = bell + "<hint end>";
const std::string scan_hint = "<hint scan>";
const std::string vga_on = "<mode 18>";
// Fits the runs that start in mode 3; those that start in mode 7 spell out their own ending.
const std::string text_back = "<mode 3>";

// Maximum before minimum, X before Y, the same in the pages and in the report.
std::string edge_lines(const ExpectedPlot& plot)
{
    return "   X Max=" + plot.x_max + "\n   X Min=" + plot.x_min + "\n   Y Max=" + plot.y_max + "\n   Y Min=" +
           plot.y_min + "\n";
}

// The blank before the line end is part of the text, as are all such blanks here, because the
// transcripts must match exactly.
std::string parameter_block(const ExpectedPlot& plot, uint32_t max_iter)
{
    return "PLOT NUMBER " + std::to_string(plot.number) + ", " + plot.description + " \n\n" + edge_lines(plot) +
           "\nmax_iter=" + std::to_string(max_iter) + "\n";
}

// Shared by the title page and the chooser's first display; the chooser's later pages word the
// same choices differently.
const std::string start_keys =
    "Press L for logged colors,\nor P for complete plot scan, ALT-P for complete+logged colors, or;\n";

// Takes no plot, since it shows plot 0 with its limit of 256 each time, also on the way back from
// the information page.
std::string title_page()
{
    return "<clear>\n\n\n"
           "/* Korvane 1.1: the Mandelbrot set, plotted by following its contour lines   \n"
           "   on a 16 colour screen, or by a complete scan of every point.              */\n"
           "\n"
           "   This program's object is to form a full and recognizable Mandelbrot plot\n"
           "   by following contour lines. This program requires a 386/387, or 486 PC \n"
           "   and 16 color VGA color adapter, with 640x480 resolution.\n"
           "\n" +
           parameter_block(plot_0, 256) + "\n" + "Press any key to accept basic plot, or;\n" + start_keys +
           "Press F1 to change sample plot, F2 for more information, F10 to exit\n";
}

std::string information_page()
{
    return "<clear>\n\nThis program is a Beta Test version!\n"
           "Press any key to return to first page, or F10 to exit\n";
}

// The chooser always opens on plot 0: the title page shows no other.
std::string chooser_first_display()
{
    // Differs from the pages after it: it offers only the plot number, without the line about up
    // and down, and ends with start_keys.
    return "<clear>\n\n\n" + parameter_block(plot_0, 256) + "\n" +
           "Change plot number, use right arrow to increase, left to decrease.\n" +
           "\nPress Enter to start plot, or\n" + start_keys;
}

// The field that left and right change; up and down both switch to the other one.
enum class Field { plot_number, iterations };

// The limit is passed apart from the plot because the iterations field can move it away from the
// plot's own value.
std::string chooser_page(const ExpectedPlot& plot, uint32_t max_iter, Field field)
{
    const std::string field_lines =
        field == Field::plot_number
            ? "Change plot number, use right arrow to increase, left to decrease.\n"
              "Use up or down arrow for iterations.\n"
            : "Change iterations, use right arrow to increase, left to decrease.\n"
              "Use up or down arrow for plot number.\n";
    return "<clear>\n\n\n" + parameter_block(plot, max_iter) + "\n\n" + field_lines + "\n" +
           "Press Enter to start contour plot, or L for logged color plot\n" +
           "Press P to start complete plot, or ALT-P for complete and logged.\n";
}

// The page with the plot-number field selected shows the plot's own limit.
std::string chooser_page(const ExpectedPlot& plot)
{
    return chooser_page(plot, plot.iterations, Field::plot_number);
}

// One page for each limit, in order. Right doubles and left halves, between 1 and 131072: from
// 1024 seven steps right reach the top and an eighth repeats it; 17 steps left then reach 1 and an
// 18th repeats it. The key that starts the plot draws the page once more, hence the third 1 in
// that run.
std::string iteration_pages(const ExpectedPlot& plot, std::initializer_list<uint32_t> limits)
{
    std::string pages;
    for (const uint32_t max_iter : limits)
        pages += chooser_page(plot, max_iter, Field::iterations);
    return pages;
}

enum class Completion { completed, not_completed };
enum class LogSwitch { off, on };

// The rate line is given only for plot 34, which is there to measure speed: 2236 points at a limit
// of 1 in 2 seconds make 1118 iterations per second. With no time elapsed the rate expected is 0,
// not a division by zero.
std::string report(const std::string& time, Completion completion, const ExpectedPlot& plot, uint32_t max_iter,
                   LogSwitch log_switch, const std::string& points_line, const std::string& rate_line = "")
{
    // The time has no line end of its own, and the blanks that pad ON and OFF belong to the
    // comparison.
    return "\nCalculation time was " + time + "\n" + "The plot was " +
           (completion == Completion::completed ? "" : "not ") + "completed.\n" + "\n\n" + "PLOT NUMBER " +
           std::to_string(plot.number) + ", " + plot.description + " \n" + edge_lines(plot) +
           "max_iter=" + std::to_string(max_iter) + ",  log switch is " +
           (log_switch == LogSwitch::on ? "ON                 " : "OFF                ") + "\n\n" + points_line +
           rate_line + "\n\n";
}

// The counters of whole plots, from the sample of results computed independently
// (tests/data/acceptance.json).
const std::string plot_0_contour_points = "56154 points were calculated, of which 2996 were at max_iter.";
// All 640 * 480 = 307200 pixels, since a scan skips none.
const std::string plot_0_scan_points = "307200 points were calculated, of which 60634 were at max_iter.";
// Plot 34 lies wholly inside the set: a contour plot evaluates the border ring only.
const std::string plot_34_contour_points = "2236 points were calculated, of which 2236 were at max_iter.";

// ---- The runs ----

struct WholeRun {
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Must hold exactly the keys the run reads, since one left over fails the test.
    std::vector<ScriptedKey> keys;
    std::string transcript;
    // Stays 0 for runs that end before a plot starts or are stopped at the first poll.
    int32_t points_calculated = 0;
    int32_t points_at_max_iter = 0;
    // The times at the start and end of the plot: {1000, 1075} is reported as 1 min, 15 sec. and
    // {0, 3725} as 1 hrs, 2 min, 5 sec. Runs that leave it empty and still report expect 0 sec.,
    // and so does the run without a graphics mode, although its times are 400 seconds apart.
    std::vector<std::time_t> clock = {};
    // With 18 failing, the program goes on to mode 16; with both failing, it prints its message
    // and reports a plot that was not completed.
    std::vector<int16_t> failing_modes = {};
    // The mode found at the start, which every run must put back at its end.
    int16_t start_mode = 3;
};

// gtest finds this by its name and signature and prints the run's name in a failure, instead of
// the bytes of the struct.
void PrintTo(const WholeRun& run, std::ostream* out)
{
    *out << run.name;
}

// Keys after the one that starts a plot are there at once unless marked: a key typed ahead
// stops a contour plot at its first poll. A key after 1118 polls of plot 0's seeding finds its
// top row (640 pixels) and right column (478) evaluated, none of them inside the set.
std::vector<WholeRun> whole_runs()
{
    // A contour plot polls once for each point while it seeds, so F10 after 100 polls leaves 100
    // points counted. Plot 34 counts its border alone: two rows of 640 and two columns of 478 make
    // 2236. F10 ends the program everywhere except in the chooser, where it starts a contour plot
    // like Enter.
    return {
        {"EnterMakesTheContourPlotOfPlot0",
         {enter, later('a'), later('b')},
         title_page() + vga_on + contour_done + picture_done + text_back +
             report("1 min, 15 sec.", Completion::completed, plot_0, 256, LogSwitch::off, plot_0_contour_points),
         56154, 2996, {1000, 1075}},
        {"F2ShowsTheInformationPageAndAnyKeyLeadsBack",
         {f2, ' ', f10},
         title_page() + information_page() + title_page() + text_back},
        {"F10OnTheTitlePage", {f10}, title_page() + text_back},
        {"F10OnTheInformationPage", {f2, f10}, title_page() + information_page() + text_back},
        {"F10DuringAContourPlot", {' ', after(100, f10)}, title_page() + vga_on + text_back, 100, 0},
        {"AKeyStopsAContourPlotAndTwoMoreKeysEndTheRun",
         {enter, after(1118, right), 'a', 'b'},
         title_page() + vga_on + contour_done + picture_done + text_back +
             report("7 sec.", Completion::not_completed, plot_0, 256, LogSwitch::off,
                    "1118 points were calculated, none were at max_iter."),
         1118, 0, {1000, 1007}},
        {"F10AtTheFirstWaitAfterAContourPlot",
         {down, after(1118, right), f10},
         title_page() + vga_on + contour_done + text_back, 1118, 0},
        {"F10AtTheSecondWaitAfterAContourPlot",
         {enter, after(1118, right), 'a', f10},
         title_page() + vga_on + contour_done + picture_done + text_back, 1118, 0},
        {"F10DuringAScan",
         {f1, left, 'P', after(10, f10)},
         // The 11th poll comes before byte 11 * 64 - 1 = 703.
         title_page() + chooser_first_display() + chooser_page(plot_34) + chooser_page(plot_34) + vga_on + scan_hint +
             text_back,
         703 * 8, 703 * 8},
        {"AKeyDuringAScanIsDiscarded",
         {'P', after(100, 'x'), later('y')},
         title_page() + vga_on + scan_hint + picture_done + text_back +
             report("59 sec.", Completion::completed, plot_0, 256, LogSwitch::off, plot_0_scan_points),
         307200, 60634, {1000, 1059}},
        {"LowerPMakesAScanWithCyclicColours",
         {'p', later('y')},
         title_page() + vga_on + scan_hint + picture_done + text_back +
             report("1 min, 0 sec.", Completion::completed, plot_0, 256, LogSwitch::off, plot_0_scan_points),
         307200, 60634, {2000, 2060}},
        {"AltPMakesAScanWithLoggedColours",
         {alt_p, later('y')},
         title_page() + vga_on + scan_hint + picture_done + text_back +
             report("0 sec.", Completion::completed, plot_0, 256, LogSwitch::on, plot_0_scan_points),
         307200, 60634},
        {"UpperLMakesAContourPlotWithLoggedColours",
         {'L', 'x', 'a', 'b'},
         title_page() + vga_on + contour_done + picture_done + text_back +
             report("3 sec.", Completion::not_completed, plot_0, 256, LogSwitch::on,
                    "0 points were calculated, none were at max_iter."),
         0, 0, {1000, 1003}},
        {"LowerLMakesAContourPlotWithLoggedColours",
         {'l', 'x', 'a', 'b'},
         title_page() + vga_on + contour_done + picture_done + text_back +
             report("0 sec.", Completion::not_completed, plot_0, 256, LogSwitch::on,
                    "0 points were calculated, none were at max_iter."),
         0, 0},
        {"ChooserWrapsThePlotNumberAtBothEnds",
         {f1, right, left, left, right, left, line_feed, later(f10)},
         title_page() + chooser_first_display() + chooser_page(plot_1) + chooser_page(plot_0) +
             chooser_page(plot_34) + chooser_page(plot_0) + chooser_page(plot_34) + chooser_page(plot_34) + vga_on +
             contour_done + text_back,
         2236, 2236},
        // Selecting the plot-number field again brings back the plot's own limit.
        {"ChooserFieldToggleAndLimitReset",
         {f1, up, right, up, down, right, down, 'x', enter, later(f10)},
         title_page() + chooser_first_display() + iteration_pages(plot_0, {256, 512}) + chooser_page(plot_0) +
             iteration_pages(plot_0, {256, 512}) + chooser_page(plot_0) + chooser_page(plot_0) +
             chooser_page(plot_0) + vga_on + contour_done + text_back,
         56154, 2996},
        {"ChooserLimitStopsAtBothBounds",
         joined({{f1, left, down}, repeated(8, right), repeated(18, left), {enter, later('a'), later('b')}}),
         title_page() + chooser_first_display() + chooser_page(plot_34) +
             iteration_pages(plot_34, {1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072, 131072, 65536, 32768,
                                       16384, 8192, 4096, 2048, 1024, 512, 256, 128, 64, 32, 16, 8, 4, 2, 1, 1,
                                       1}) +
             vga_on + contour_done + picture_done + text_back +
             report("2 sec.", Completion::completed, plot_34, 1, LogSwitch::off, plot_34_contour_points,
                    "\n1118 iterations per second\n"),
         2236, 2236, {1000, 1002}},
        {"F10InTheChooserStartsAContourPlot",
         {f1, left, f10, later('a'), later('b')},
         title_page() + chooser_first_display() + chooser_page(plot_34) + chooser_page(plot_34) + vga_on +
             contour_done + picture_done + text_back +
             report("0 sec.", Completion::completed, plot_34, 1024, LogSwitch::off, plot_34_contour_points,
                    "\n0 iterations per second\n"),
         2236, 2236, {5000, 5000}},
        {"FallsBackTo640x350WhenMode18Fails",
         {enter, later('a'), later('b')},
         title_page() + "<mode 18 failed><mode 16>" + contour_done + picture_done + text_back +
             report("1 hrs, 2 min, 5 sec.", Completion::completed, plot_0, 256, LogSwitch::off,
                    "44798 points were calculated, of which 2494 were at max_iter."),
         44798, 2494, {0, 3725}, {18}},
        {"NoGraphicsModeGivesTheMessageAndAnEmptyReport",
         {enter},
         title_page() + "<mode 18 failed><mode 16 failed>" +
             "\n\tThis program requires 16 color 640x480 VGA or 640x320 EGA\n" + text_back +
             report("0 sec.", Completion::not_completed, plot_0, 256, LogSwitch::off,
                    "0 points were calculated, none were at max_iter."),
         0, 0, {500, 900}, {18, 16}},
        {"F10OnTheTitlePageRestoresTheModeFoundAtStart", {f10}, title_page() + "<mode 7>", 0, 0, {}, {}, 7},
        {"ShutDownRestoresTheModeOfThePages",
         {'x', 'y', 'a', 'b'},
         title_page() + vga_on + contour_done + picture_done + "<mode 7>" +
             report("0 sec.", Completion::not_completed, plot_0, 256, LogSwitch::off,
                    "0 points were calculated, none were at max_iter."),
         0, 0, {}, {}, 7},
    };
}

// Relies on run() leaving by a thrown ProgramExit, which carries the status. It is caught here, so
// the flow lives on and its counters and raster can still be examined. Any other exception goes
// through to gtest and fails the test.
int exit_status_of(ProgramFlow& flow)
{
    try {
        flow.run();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
}

class WholeRunTest : public ::testing::TestWithParam<WholeRun> {};

TEST_P(WholeRunTest, TranscriptStatusAndCounters)
{
    const WholeRun& run = GetParam();
    // The start mode goes in with the keys; the clock and the failing modes must be set before the
    // flow runs.
    ScriptedPlatform platform(run.keys, run.start_mode);
    platform.set_clock(run.clock);
    for (const int16_t mode : run.failing_modes)
        platform.make_mode_fail(mode);
    auto flow = std::make_unique<ProgramFlow>(platform);

    // The status is 0 for every run, also those ended by F10 and the one that finds no graphics
    // mode.
    EXPECT_EQ(exit_status_of(*flow), 0);
    EXPECT_EQ(platform.transcript(), run.transcript);
    EXPECT_EQ(flow->plot().counters().points_calculated, run.points_calculated);
    EXPECT_EQ(flow->plot().counters().points_at_max_iter, run.points_at_max_iter);
    // Every way out leaves the text screen on, and every key of the script was read.
    EXPECT_EQ(platform.current_mode(), run.start_mode);
    // Catches a program that stops asking too early, which the transcript alone might not show.
    EXPECT_EQ(platform.keys_left(), 0u);
}

// The run's own name replaces gtest's default number, so a failure names its scenario.
INSTANTIATE_TEST_SUITE_P(ProgramFlow, WholeRunTest, ::testing::ValuesIn(whole_runs()),
                         [](const auto& info) { return std::string(info.param.name); });

// A contour plot stopped by a key still gets its interior fill: pixels that were never
// evaluated are painted.
TEST(StoppedContourPlot, IsStillFilled)
{
    // The stop comes when only the top row and the right column are evaluated, which leaves nearly
    // the whole picture to the fill.
    ScriptedPlatform platform({enter, after(1118, right), 'a', 'b'});
    auto flow = std::make_unique<ProgramFlow>(platform);
    ASSERT_EQ(exit_status_of(*flow), 0);

    const PlotRaster& raster = flow->plot().raster();
    long filled = 0;
    // The done flags are addressed by byte and bit, the pixels one by one: byte 80, bit 3 is pixel
    // 643, the fourth of the second row. A pixel counts when it has a colour but no done flag, so
    // only the fill can have painted it.
    for (uint16_t byte_index = 0; byte_index < raster_bytes; ++byte_index)
        for (uint8_t bit = 0; bit < 8; ++bit)
            if (!raster.test_done(byte_index, bit) && raster.pixels[size_t{byte_index} * 8 + bit] != 0)
                ++filled;
    EXPECT_GT(filled, 0);
    // Compares addresses, not contents: the platform must have been shown the plot's own pixels
    // rather than a copy.
    EXPECT_EQ(platform.shown_picture().pixels.data(), raster.pixels.data());
    EXPECT_EQ(platform.shown_picture().size, (PixelSize{640, 480}));
}

}  // namespace
}  // namespace korvane
