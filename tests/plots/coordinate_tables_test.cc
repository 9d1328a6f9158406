/*
 * Checks the tables that turn screen positions into plane coordinates. A column's coordinate is
 * split in two, x_of_byte for its group of eight pixels plus x_of_bit for its place in the group,
 * while each row has one entry in y_of_row. Rows count downwards from y_max. The exact figures pin
 * the rounding as well as the formula, so a rearranged calculation can fail here though it is
 * mathematically equal.
 */
#include "plots/coordinate_tables.hh"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvane {
namespace {

// The order is x_max, x_min, y_max, y_min, with the maximum first.
constexpr View plot_zero{1.1, -2.1, 1.2, -1.2};

CoordinateTables tables_for(int16_t height, const View& view = plot_zero)
{
    CoordinateTables tables;
    build_coordinate_tables(tables, screen_width, height, view);
    return tables;
}

TEST(CoordinateTables, ScreenLimits)
{
    struct Case {
        int16_t height;
        int16_t max_y;
        uint16_t last_byte;
    };
    // At 80 bytes a row, 480 rows end at byte 480 * 80 - 1 = 38399, which is too large for
    // int16_t.
    for (const Case& c : {Case{480, 479, 38399}, Case{350, 349, 27999}}) {
        const CoordinateTables tables = tables_for(c.height);
        EXPECT_EQ(tables.max_x, 639) << c.height;
        EXPECT_EQ(tables.max_y, c.max_y) << c.height;
        EXPECT_EQ(tables.last_byte, c.last_byte) << c.height;
    }
}

// Every figure below is the double nearest to the decimal; each is compared exactly.
TEST(CoordinateTables, PlotZeroAt640x480)
{
    const CoordinateTables t = tables_for(480);
    // Both edges lie on pixels, so 640 columns have 639 steps: 8 * 3.2 / 639 = 0.04006 for a byte,
    // and 2.4 / 479 = 0.00501 for a row.
    EXPECT_EQ(t.x_byte_step, 0.040062597809076686);
    EXPECT_EQ(t.y_step, 0.005010438413361169);
    EXPECT_EQ(t.x_of_byte[0], -2.1);
    EXPECT_EQ(t.x_of_byte[1], -2.0599374021909234);
    EXPECT_EQ(t.x_of_byte[79], 1.06494522691706);
    EXPECT_EQ(t.x_of_bit[0], 0.0);
    EXPECT_EQ(t.x_of_bit[7], 0.0350547730829421);
    EXPECT_EQ(t.y_of_row[0], 1.2);
    EXPECT_EQ(t.y_of_row[239], 0.0025052192066856074);
    EXPECT_EQ(t.y_of_row[240], -0.0025052192066755616);
    EXPECT_EQ(t.y_of_row[479], -1.19999999999999);
}

// The entries are summed one step at a time; multiplying out gives other last bits.
TEST(CoordinateTables, EntriesAreAccumulatedNotMultipliedOut)
{
    const CoordinateTables t = tables_for(480);
    int x_differences = 0;
    // Entry 0 is the edge itself, with no step added, so the comparison starts at 1.
    for (int j = 1; j < 80; ++j)
        x_differences += t.x_of_byte[j] != static_cast<double>(static_cast<long double>(-2.1) + j * static_cast<long double>(t.x_byte_step));
    int y_differences = 0;
    for (int j = 1; j < 480; ++j)
        y_differences += t.y_of_row[j] != static_cast<double>(static_cast<long double>(1.2) - j * static_cast<long double>(t.y_step));
    EXPECT_GT(x_differences, 0);
    EXPECT_GT(y_differences, 0);
    // ... and the last row ends up just above the bottom edge.
    EXPECT_GT(t.y_of_row[479], -1.2);
}

TEST(CoordinateTables, BothEdgesOfTheViewAreOnTheScreen)
{
    const CoordinateTables t = tables_for(480);
    // Column 639 is bit 7 of byte 79: 1.06494 + 0.03505 = 1.1. The tolerance leaves room for the
    // summed rounding and is far below a pixel step.
    EXPECT_NEAR(t.x_of_byte[79] + t.x_of_bit[7], 1.1, 1e-13);
    EXPECT_NEAR(t.y_of_row[479], -1.2, 1e-13);
}

TEST(CoordinateTables, At640x350OnlyTheFirst350RowsAreFilled)
{
    const CoordinateTables t = tables_for(350);
    EXPECT_EQ(t.y_of_row[0], 1.2);
    EXPECT_EQ(t.y_step, static_cast<double>((static_cast<long double>(1.2) + 1.2) / 349));
    EXPECT_NEAR(t.y_of_row[349], -1.2, 1e-13);
    // The rows past the height are expected to hold zero, so nothing may be written there.
    EXPECT_TRUE(std::all_of(t.y_of_row.begin() + 350, t.y_of_row.end(), [](double y) { return y == 0.0; }));
    // The real axis does not depend on the height.
    EXPECT_EQ(t.x_of_byte, tables_for(480).x_of_byte);
}

}  // namespace
}  // namespace korvane
