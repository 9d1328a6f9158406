/*
 * Checks the built-in plots in two ways: directly as rows of preset_table, and through
 * load_preset, which takes the plot number from a PlotChoice, fills in its view and iteration
 * limit, and prints a block of text to a console. A sample of rows runs through both paths with
 * the same expected values. The printed block is compared character by character, spaces and blank
 * lines included.
 */
#include "plots/preset_table.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ostream>
#include <string>

#include "base/console_sink.hh"

namespace korvane {
namespace {

// Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
uint64_t bits_of(double value)
{
    return std::bit_cast<uint64_t>(value);
}

// The maxima stand before the minima, so a new sample row has to keep that order.
struct PresetRow {
    int16_t number;
    const char* description;
    double x_max;
    double x_min;
    double y_max;
    double y_min;
    uint16_t iterations;
};

// Rows picked for what is awkward about them: the default plot, the narrowest window, a
// trailing space, the smallest and largest limits, a shared description, the rate test.
constexpr PresetRow sample_rows[] = {
    {0, "standard, full view basic plot", 1.1, -2.1, 1.2, -1.2, 256},
    {12, "expanded from plot 11", -1.49489875, -1.49489879, -0.00007474, -0.00007477, 2048},
    {19, "major constriction, with a little top nub ", -0.723, -0.794, 0.02, -0.14, 1024},
    {22, "right of center major constriction", -0.735, -0.75, -0.13, -0.141, 128},
    {28, "nice meander, use high iterations, try 4096", -0.86, -0.885, -0.25, -0.27, 4096},
    {30, "portion of pincer", -0.612, -0.62, -0.4, -0.406, 256},
    {33, "portion of pincer", -0.6164, -0.6194, -0.40345, -0.4057, 1024},
    {34, "null plot, to test iter/sec calc rate", 0.1, 0.09, 0.1, 0.09, 1024},
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter, which it
// would otherwise print as raw bytes.
void PrintTo(const PresetRow& row, std::ostream* out)
{
    *out << "plot " << row.number;
}

class PresetRows : public ::testing::TestWithParam<PresetRow> {};

TEST_P(PresetRows, TableRowIsExact)
{
    const PresetRow& want = GetParam();
    // The plot number is also the row's index, so moving a row in the table renumbers the plots.
    // at() throws when the number is out of range.
    const plot_preset& row = preset_table.at(static_cast<size_t>(want.number));
    EXPECT_EQ(std::string(row.description), want.description);
    EXPECT_EQ(bits_of(row.x_max), bits_of(want.x_max));
    EXPECT_EQ(bits_of(row.x_min), bits_of(want.x_min));
    EXPECT_EQ(bits_of(row.y_max), bits_of(want.y_max));
    EXPECT_EQ(bits_of(row.y_min), bits_of(want.y_min));
    EXPECT_EQ(row.iterations, want.iterations);
}

TEST_P(PresetRows, LoadPresetCopiesViewAndLimit)
{
    const PresetRow& want = GetParam();
    PlotChoice choice;
    choice.plot_number = want.number;
    StringSink console;
    load_preset(choice, console);
    EXPECT_EQ(bits_of(choice.view.x_max), bits_of(want.x_max));
    EXPECT_EQ(bits_of(choice.view.x_min), bits_of(want.x_min));
    EXPECT_EQ(bits_of(choice.view.y_max), bits_of(want.y_max));
    EXPECT_EQ(bits_of(choice.view.y_min), bits_of(want.y_min));
    EXPECT_EQ(choice.max_iter, want.iterations);
    // Loading reads the plot number and must leave it as it was.
    EXPECT_EQ(choice.plot_number, want.number);
}

// GoogleTest needs these names to be unique, so no number may appear twice in sample_rows.
INSTANTIATE_TEST_SUITE_P(Sample, PresetRows, ::testing::ValuesIn(sample_rows),
                         [](const auto& info) { return "plot" + std::to_string(info.param.number); });

TEST(PresetTable, HasThirtyFivePlotsWithLimitsFrom128To4096)
{
    // Numbering starts at 0, so a last plot of 34 means 35 rows.
    ASSERT_EQ(preset_table.size(), size_t{last_plot_number} + 1);
    EXPECT_EQ(last_plot_number, 34);
    // Starting from the opposite extremes lets the first row replace both values. Adding a plot
    // with a limit outside 128 to 4096 fails this test.
    uint16_t lowest = UINT16_MAX;
    uint16_t highest = 0;
    for (const plot_preset& row : preset_table) {
        lowest = std::min(lowest, row.iterations);
        highest = std::max(highest, row.iterations);
    }
    EXPECT_EQ(lowest, 128);
    EXPECT_EQ(highest, 4096);
}

// A fresh choice and sink for each call keep one block's text out of the next.
std::string block_of(int16_t plot_number)
{
    PlotChoice choice;
    choice.plot_number = plot_number;
    StringSink console;
    load_preset(choice, console);
    return console.text();
}

TEST(LoadPreset, PrintsTheBlockOfPlotZero)
{
    // Coordinates are printed with eight decimals, and a space follows the description before the
    // line ends.
    EXPECT_EQ(block_of(0),
              "PLOT NUMBER 0, "
              "standard, full view basic plot \n\n"
              "   X Max=1.10000000\n"
              "   X Min=-2.10000000\n"
              "   Y Max=1.20000000\n"
              "   Y Min=-1.20000000\n"
              "\nmax_iter=256\n");
}

TEST(LoadPreset, TrailingSpaceOfPlot19GivesTwoSpaces)
{
    // rfind with position 0 can only match at the start, so this is a prefix check. One space
    // belongs to the description and the other is added by the block.
    EXPECT_EQ(block_of(19).rfind("PLOT NUMBER 19, major constriction, with a little top nub  \n\n", 0), 0u);
}

TEST(LoadPreset, NarrowWindowOfPlot12ShowsInEightDecimals)
{
    // The x edges differ by 0.00000004, so with seven decimals both would print as -1.4948988.
    EXPECT_EQ(block_of(12),
              "PLOT NUMBER 12, expanded from plot 11 \n\n"
              "   X Max=-1.49489875\n"
              "   X Min=-1.49489879\n"
              "   Y Max=-0.00007474\n"
              "   Y Min=-0.00007477\n"
              "\nmax_iter=2048\n");
}

TEST(LoadPreset, KeepCurrentLeavesMaxIterAndPrintsIt)
{
    PlotChoice choice;
    choice.plot_number = 28;
    // 131072 is above the 65535 that a row's uint16_t limit can hold, so it also shows that
    // max_iter is wider. Row 28's own limit is 4096, which would show up if it were loaded.
    choice.max_iter = 131072;
    StringSink console;
    load_preset(choice, console, LimitLoad::keep_current);
    EXPECT_EQ(choice.max_iter, 131072u);
    EXPECT_EQ(bits_of(choice.view.x_min), bits_of(-0.885));
    const std::string& text = console.text();
    // Taking the text from the last match to its end also proves that nothing is printed after the
    // limit.
    EXPECT_EQ(text.substr(text.rfind("\nmax_iter=")), "\nmax_iter=131072\n");
}

}  // namespace
}  // namespace korvane
