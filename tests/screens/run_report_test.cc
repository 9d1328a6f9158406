/*
 * Pins down the text of the report printed after a run, character by character, blanks and empty
 * lines included. A helper builds the report of a completed run, a test changes single fields
 * where it needs to, and the printer writes into a string sink whose text is compared. One test
 * compares the whole report; the others match only the part they are about, at the start, at the
 * end or in the middle, so a change of layout may touch several of them.
 */
#include "screens/run_report.hh"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "base/console_sink.hh"

namespace korvane {
namespace {

constexpr std::time_t start = 1'000'000;  // far from 0, so that only the difference can give the time

const PlotChoice plot_0{0, View{1.1, -2.1, 1.2, -1.2}, 256};
const PlotChoice plot_34{34, View{0.1, 0.09, 0.1, 0.09}, 1024};

// Gives a finished run whose end lies the given number of seconds after the fixed start. Fields
// not set here, such as log_colors, keep their defaults; tests that need a stopped run or another
// limit change the returned copy.
RunReport completed_run(const PlotChoice& plot, std::time_t seconds, int32_t points, int32_t at_max_iter)
{
    RunReport report;
    report.start_time = start;
    report.end_time = start + seconds;
    report.plot_completed = 1;
    report.points_calculated = points;
    report.points_at_max_iter = at_max_iter;
    report.plot = plot;
    return report;
}

std::string printed(const RunReport& report)
{
    StringSink console;
    print_run_report(report, console);
    return console.text();
}

TEST(RunReport, CompletedContourPlotOfPlot0In75Seconds)
{
    // 75 seconds split into 1 minute and 15 seconds. The blanks before the line ends after "plot"
    // and "OFF" are part of the expected output, so an editor must not trim them.
    EXPECT_EQ(printed(completed_run(plot_0, 75, 56154, 2996)),
              "\n"
              "Calculation time was 1 min, 15 sec.\n"
              "The plot was completed.\n"
              "\n"
              "\n"
              "PLOT NUMBER 0, standard, full view basic plot \n"
              "   X Max=1.10000000\n"
              "   X Min=-2.10000000\n"
              "   Y Max=1.20000000\n"
              "   Y Min=-1.20000000\n"
              "max_iter=256,  log switch is OFF                \n"
              "\n"
              "56154 points were calculated, of which 2996 were at max_iter.\n"
              "\n");
}

TEST(RunReport, SplitsTheTimeIntoHoursMinutesAndSeconds)
{
    struct Case {
        std::time_t seconds;
        const char* time_line;
    };
    // Leading units that are zero are left out, but once a unit is printed the smaller ones follow
    // even at zero: 60 gives "1 min, 0 sec." and 3600 gives all three. 3725 is 3600 + 2 * 60 + 5.
    const Case cases[] = {
        {0, "0 sec."},
        {59, "59 sec."},
        {60, "1 min, 0 sec."},
        {3599, "59 min, 59 sec."},
        {3600, "1 hrs, 0 min, 0 sec."},
        {3725, "1 hrs, 2 min, 5 sec."},
        {36000, "10 hrs, 0 min, 0 sec."},
    };
    for (const Case& c : cases) {
        // Includes the line after the time, so that anything extra behind "sec." would show up.
        const std::string expected = std::string("\nCalculation time was ") + c.time_line + "\nThe plot was completed.\n";
        EXPECT_EQ(printed(completed_run(plot_0, c.seconds, 1, 0)).substr(0, expected.size()), expected)
            << c.seconds << " seconds";
    }
}

// The rate line follows the points line only for a completed run of plot 34.
TEST(RunReport, IterationRateOfPlot34)
{
    struct Case {
        const char* name;
        RunReport report;
        const char* ending;  // what follows "points were calculated, "
    };
    RunReport stopped = completed_run(plot_34, 10, 2236, 2236);
    stopped.plot_completed = 0;
    // This product still fits an unsigned 32-bit integer but not a signed one; divided by 7
    // seconds it gives 359511771 after truncation.
    RunReport raised_limit = completed_run(plot_34, 7, 307200, 307200);
    raised_limit.plot.max_iter = 8192;  // 8192 * 307200 = 2516582400, above 2^31 - 1
    // Here 40265318400 / 3 = 13421772800, so the quotient as well as the product needs more than
    // 32 bits.
    RunReport highest_limit = completed_run(plot_34, 3, 307200, 307200);
    highest_limit.plot.max_iter = 131072;  // 40265318400, above 2^32
    // A run of zero seconds prints a rate of 0 instead of dividing by zero. The stopped run and
    // the run of plot 0 must end right after the points line, with no rate at all.
    const Case cases[] = {
        {"under a second", completed_run(plot_34, 0, 2236, 2236),
         "of which 2236 were at max_iter.\n0 iterations per second\n"},
        // 2289664 / 5 = 457932.8: the quotient is truncated before it is printed.
        {"truncated", completed_run(plot_34, 5, 2236, 2236),
         "of which 2236 were at max_iter.\n457932 iterations per second\n"},
        {"stopped", stopped, "of which 2236 were at max_iter."},
        {"max_iter 8192", raised_limit, "of which 307200 were at max_iter.\n359511771 iterations per second\n"},
        {"max_iter 131072", highest_limit,
         "of which 307200 were at max_iter.\n13421772800 iterations per second\n"},
        {"another plot", completed_run(plot_0, 10, 2236, 2236), "of which 2236 were at max_iter."},
    };
    for (const Case& c : cases) {
        const std::string points = std::to_string(c.report.points_calculated);
        const std::string expected = "\n\n" + points + " points were calculated, " + c.ending + "\n\n";
        const std::string text = printed(c.report);
        // Guards the subtraction below: sizes are unsigned, so a text shorter than expected would
        // wrap round to a huge position and substr would throw.
        ASSERT_GE(text.size(), expected.size()) << c.name;
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << c.name;
    }
}

TEST(RunReport, PointsAtMaxIter)
{
    struct Case {
        int32_t points;
        int32_t at_max_iter;
        const char* line;
    };
    // There are three wordings, for none, exactly one and several points at the limit. A run that
    // calculated nothing also says "none".
    const Case cases[] = {
        {0, 0, "0 points were calculated, none were at max_iter."},
        {2236, 0, "2236 points were calculated, none were at max_iter."},
        {2236, 1, "2236 points were calculated, one of which was at max_iter."},
        {2236, 2, "2236 points were calculated, of which 2 were at max_iter."},
        {307200, 60634, "307200 points were calculated, of which 60634 were at max_iter."},
    };
    for (const Case& c : cases) {
        // Starting from the end of the log switch line proves that nothing is printed between it
        // and the points line.
        const std::string expected = "OFF                \n\n" + std::string(c.line) + "\n\n";
        const std::string text = printed(completed_run(plot_0, 1, c.points, c.at_max_iter));
        ASSERT_GE(text.size(), expected.size()) << c.line;
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected) << c.line;
    }
}

// "OFF" and "ON" are padded with blanks to 19 characters, and the line ends only with the
// newlines that open the points line.
TEST(RunReport, LogSwitch)
{
    for (const int16_t log_colors : {0, 1}) {
        RunReport report = completed_run(plot_0, 1, 1, 0);
        report.log_colors = log_colors;
        const std::string state = log_colors == 0 ? "OFF" + std::string(16, ' ') : "ON" + std::string(17, ' ');
        // Searched for in the middle of the report, from the line before to the start of the
        // points line, so both ends of the padded state are fixed. A single point is still printed
        // as "1 points".
        const std::string expected = "   Y Min=-1.20000000\nmax_iter=256,  log switch is " + state + "\n\n1 points";
        EXPECT_NE(printed(report).find(expected), std::string::npos) << log_colors;
    }
}

}  // namespace
}  // namespace korvane
