/*
 * Checks how a view, which is a window in the plane with a picture size and an iteration limit,
 * becomes a coordinate for each column and row. A FreeAxis uses accumulated doubles while the
 * pixel step is coarse enough for them and extended precision otherwise, and accumulated() tells
 * which. free_view_fault gives an empty string for a view that can be drawn and otherwise words
 * naming the trouble. The precision tests count on a long double with a 64-bit significand.
 */
#include "plots/free_coordinates.hh"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plots/coordinate_tables.hh"
#include "plots/window_shape.hh"

namespace korvane {
namespace {

FreeView preset_free_view(size_t plot, uint32_t height)
{
    return FreeView{preset_window(static_cast<int16_t>(plot)).window, screen_width, height,
                    preset_table.at(plot).iterations};
}

// A preset's window at the classic sizes gives exactly the classic tables.
TEST(FreeCoordinates, EveryPresetAtTheClassicSizesGivesTheClassicTables)
{
    for (size_t plot = 0; plot < preset_table.size(); ++plot) {
        for (uint32_t height : {480u, 350u}) {
            SCOPED_TRACE(::testing::Message() << "plot " << plot << " height " << height);
            const FreeView view = preset_free_view(plot, height);
            const plot_preset& row = preset_table[plot];
            // The classic tables are built from the preset's own row, apart from preset_window, so
            // a difference between the two windows would show as well. View takes each maximum
            // before its minimum, the reverse of FreeWindow.
            CoordinateTables classic;
            build_coordinate_tables(classic, screen_width, static_cast<int16_t>(height),
                                    View{row.x_max, row.x_min, row.y_max, row.y_min});
            const FreeCoordinates free(view);
            ASSERT_TRUE(free.x.accumulated());
            ASSERT_TRUE(free.y.accumulated());
            // Column 13, for example, is byte 1 and bit 5. The two parts are added in extended
            // precision, so the expected value is not rounded to a double once more.
            for (uint32_t column = 0; column < view.size.width; ++column)
                ASSERT_EQ(free.x.at(column),
                          static_cast<long double>(classic.x_of_byte[column / 8]) + classic.x_of_bit[column % 8])
                    << column;
            for (uint32_t r = 0; r < height; ++r)
                ASSERT_EQ(free.y.at(r), static_cast<long double>(classic.y_of_row[r])) << r;
        }
    }
}

// Nine entries near 1 round by at most 9 x 2^-53: the doubles serve while the step is at
// least eight times that.
TEST(FreeCoordinates, TheTablesOfDoublesServeUpToTheirSwitchAndExtendedPrecisionBeyond)
{
    const long double edge = 72 * std::ldexp(1.0L, -53);
    struct Case {
        long double step;
        bool accumulated;
    };
    for (const Case& c : {Case{edge, true}, Case{edge * 71 / 72, false}, Case{edge * 1024, true}}) {
        SCOPED_TRACE(static_cast<double>(c.step / edge));
        const FreeAxis axis(1.0L, 1.0L + 8 * c.step, 9, 1);
        EXPECT_EQ(axis.accumulated(), c.accumulated);
        EXPECT_EQ(axis.at(0), 1.0L);
        if (!c.accumulated) {
            // The finer step is 71 x 2^-53, so 1 + i * step fits a long double exactly and plain
            // equality can be asked for.
            for (uint32_t i = 0; i < 9; ++i)
                EXPECT_EQ(axis.at(i), 1.0L + static_cast<long double>(i) * c.step) << i;
        }
        // Either way the pixels keep their order and lie within an eighth of a step of their place.
        for (uint32_t i = 1; i < 9; ++i) {
            EXPECT_GT(axis.at(i), axis.at(i - 1));
            EXPECT_LE(std::fabs(axis.at(i) - (1.0L + i * c.step)), c.step / 8);
        }
    }
}

// Coordinates past the largest double would all be infinity in a table of doubles.
TEST(FreeCoordinates, CoordinatesBeyondTheDoublesRangeAreExtendedOnes)
{
    // The step is 10^-10 of the value, coarse enough for the precision of doubles, so it is the
    // range alone that rules them out here.
    const long double first = 1e400L;
    const long double step = 1e390L;
    const FreeAxis axis(first, first + 8 * step, 9, 8);
    EXPECT_FALSE(axis.accumulated());
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_LE(std::fabs(axis.at(i) - (first + static_cast<long double>(i) * step)), step / 8) << i;
}

TEST(FreeCoordinates, APixelStepBelowSixteenExtendedUlpsIsRefused)
{
    const long double ulp = std::ldexp(1.0L, -63);  // of values in [1, 2)
    struct Case {
        long double step;
        bool refused;
    };
    // Five pixels have four steps between them, hence the factor of 4. The cases sit on both sides
    // of the limit: 16 ulps pass and 15 do not.
    for (const Case& c : {Case{16 * ulp, false}, Case{15 * ulp, true}, Case{ulp, true}}) {
        SCOPED_TRACE(static_cast<double>(c.step / ulp));
        EXPECT_EQ(beyond_extended_precision(1.0L, 1.0L + 4 * c.step, 5), c.refused);
        // Across, 100 columns over a width of 3 are far from any limit, so a fault can come only
        // from the rows.
        FreeView view{FreeWindow{-2, 1, 1.0L, 1.0L + 4 * c.step}, 100, 5, 256};
        EXPECT_EQ(free_view_fault(view).empty(), !c.refused);
        // Bounds and sizes change places together, so the fine step moves to the columns with its
        // five pixels.
        std::swap(view.window.x_min, view.window.y_min);
        std::swap(view.window.x_max, view.window.y_max);
        std::swap(view.size.width, view.size.height);
        EXPECT_EQ(free_view_fault(view).empty(), !c.refused) << "on the other axis";
    }
}

TEST(FreeCoordinates, ASinglePixelLiesAtTheMiddleAndTheEndsOnTheWindowsEdges)
{
    const FreeCoordinates one(FreeView{FreeWindow{-1, 3, -2, 0}, 1, 1, 16});
    EXPECT_EQ(one.x.at(0), 1.0L);
    EXPECT_EQ(one.y.at(0), -1.0L);

    // The step across is 2/1000, which binary cannot hold exactly, so the far edge is only near
    // 0.5. The three rows are a step of 1 apart and land exactly, with row 0 at y_max.
    const FreeCoordinates wide(FreeView{FreeWindow{-1.5L, 0.5L, -1, 1}, 1001, 3, 16});
    EXPECT_EQ(wide.x.at(0), -1.5L);
    EXPECT_NEAR(static_cast<double>(wide.x.at(1000)), 0.5, 1e-13);  // the accumulated rounding
    EXPECT_EQ(wide.y.at(0), 1.0L);
    EXPECT_EQ(wide.y.at(2), -1.0L);
}

TEST(FreeView, ACentreAndSpanGiveSquarePixels)
{
    // The span runs from the first column to the last: 300 steps over 3 make 0.01 a pixel, and the
    // 200 steps down then give a height of 2.
    const FreeWindow w = window_around({-0.5L, 0.25L}, 3, {301, 201});
    EXPECT_EQ(w.x_min, -2.0L);
    EXPECT_EQ(w.x_max, 1.0L);
    EXPECT_EQ(w.y_max - w.y_min, 2.0L);
    EXPECT_EQ((w.y_max + w.y_min) / 2, 0.25L);
    // A single pixel has no steps to take a height from, so only the centre is checked.
    const FreeWindow one = window_around({0.5L, -1}, 0.125L, {1, 1});
    EXPECT_EQ((one.x_min + one.x_max) / 2, 0.5L);
    EXPECT_EQ((one.y_min + one.y_max) / 2, -1.0L);
}

TEST(FreeView, FaultsOfSizeLimitAndWindow)
{
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double inf = std::numeric_limits<long double>::infinity();
    const FreeView good{FreeWindow{-2, 1, -1, 1}, 640, 480, 256};
    EXPECT_EQ(free_view_fault(good), "");
    const long double largest = std::numeric_limits<long double>::max();
    struct Case {
        const char* what;
        FreeView view;
        const char* fault;
    };
    // Equal edges count as too fine, while reversed ones are told that the minimum is wrong. Two
    // finite edges can still be too large, as largest minus -largest overflows. Around 1e4000 a
    // span of 1 is lost in rounding, so both edges become the same number.
    const Case cases[] = {
        {"width 0", {good.window, 0, 480, 256}, "size"},
        {"height above the limit", {good.window, 640, 65536, 256}, "size"},
        {"limit 0", {good.window, 640, 480, 0}, "limit"},
        {"limit above 2^30", {good.window, 640, 480, (1u << 30) + 1}, "limit"},
        {"x_min = x_max", {FreeWindow{1, 1, -1, 1}, 640, 480, 256}, "too fine"},
        {"y_min > y_max", {FreeWindow{-2, 1, 1, -1}, 640, 480, 256}, "minimum"},
        {"NaN", {FreeWindow{nan, 1, -1, 1}, 640, 480, 256}, "finite"},
        {"infinity", {FreeWindow{-2, inf, -1, 1}, 640, 480, 256}, "too large"},
        {"a width past the largest number", {FreeWindow{-largest, largest, -1, 1}, 8, 8, 256}, "too large"},
        {"a centre too far out for its span",
         {window_around({1e4000L, 0}, 1, {8, 8}), 8, 8, 256}, "too fine"},
        {"Julia c not finite", {good.window, 640, 480, 256, PlanePoint{inf, 0}}, "too large"},
    };
    for (const Case& c : cases)
        EXPECT_NE(free_view_fault(c.view).find(c.fault), std::string::npos)
            << c.what << ": " << free_view_fault(c.view);
    // The largest width and iteration limit are themselves allowed, and a single row has no step
    // that could be too fine.
    EXPECT_EQ(free_view_fault(FreeView{good.window, 65535, 1, 1u << 30}), "");
}

}  // namespace
}  // namespace korvane
