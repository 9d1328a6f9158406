/*
 * Checks the escape-time evaluator on three levels: escape_count by itself, evaluate_point on
 * single pixels of a full coordinate table, and the colour lookup for counts too large for the
 * table. The fixture holds the coordinates, colours and raster that an evaluator is built from.
 * Each pixel test goes from column and row to a byte and bit, evaluates, then reads the outcome
 * back from the return value, the iteration counter, the two bit maps and the pixels. The colours
 * have to be built for a limit before the evaluator with that limit is made.
 */
#include "raster/point_evaluator.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <ostream>
#include <string>

namespace korvane {
namespace {

size_t set_bits(const std::array<uint8_t, raster_bytes>& map)
{
    size_t bits = 0;
    for (uint8_t byte : map)
        bits += static_cast<size_t>(std::popcount(byte));
    return bits;
}

// Here result is what evaluate_point returns and iterations is what the evaluator's counter gains.
// An escaped point returns its colour, which in these cases is the count plus one (13 gives 14).
// An inside point returns inside_code and adds exactly max_iter.
struct PixelCase {
    std::string name;
    int column;
    int row;
    uint32_t max_iter;
    int16_t result;
    uint64_t iterations;
};

void PrintTo(const PixelCase& c, std::ostream* out)
{
    *out << c.name;
}

const PixelCase pixel_cases[] = {
    {"top_left_escapes_at_once", 0, 0, 256, 1, 0},
    {"top_right_escapes_after_one_step", 639, 0, 256, 2, 1},
    {"top_right_escapes_at_the_limit", 639, 0, 1, 2, 1},
    {"count_13", 100, 240, 256, 14, 13},
    {"main_cardioid", 320, 240, 256, inside_code, 256},
    {"period_two_bulb", 160, 240, 256, inside_code, 256},
    {"main_cardioid_limit_1", 320, 240, 1, inside_code, 1},
};

// Plot 0 on the 640x480 screen with cyclic colours for the limit in use.
class PlotZeroEvaluator : public ::testing::Test {
protected:
    void SetUp() override { build_coordinate_tables(tables, screen_width, 480, View{1.1, -2.1, 1.2, -1.2}); }

    PointEvaluator evaluator_for(uint32_t max_iter)
    {
        // The fixture has one colour table, so each call rebuilds it for the limit just given.
        build_cyclic_colors(colors, max_iter);
        return PointEvaluator(tables, colors, *raster, max_iter);
    }

    // Eight pixels share a byte, with bit 0 the leftmost. Column 100 of row 240 gives byte 240 *
    // bytes_per_row + 12, bit 4.
    static pixel_ref ref_of(int column, int row)
    {
        return {static_cast<uint16_t>(row * bytes_per_row + column / 8), static_cast<uint8_t>(column % 8)};
    }

    CoordinateTables tables;
    ColorTable colors;
    std::unique_ptr<PlotRaster> raster = std::make_unique<PlotRaster>();
};

class PixelCases : public PlotZeroEvaluator, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(PixelCases, ResultBitsAndScreen)
{
    const PixelCase& c = GetParam();
    PointEvaluator evaluator = evaluator_for(c.max_iter);
    const pixel_ref ref = ref_of(c.column, c.row);
    const bool inside = c.result == inside_code;

    EXPECT_EQ(evaluator.evaluate_point(ref.byte_index, ref.bit), c.result);
    EXPECT_EQ(evaluator.iterations(), c.iterations);

    EXPECT_EQ(raster->done_map[ref.byte_index], bit_mask[ref.bit]);
    // The fixture is new for each test, so a total of one proves that no other point was marked.
    EXPECT_EQ(set_bits(raster->done_map), 1u);
    EXPECT_EQ(raster->inside_map[ref.byte_index], inside ? bit_mask[ref.bit] : 0);
    EXPECT_EQ(set_bits(raster->inside_map), inside ? 1u : 0u);

    // For an inside point the return value and the painted colour differ: inside_code is returned,
    // inside_color is drawn.
    EXPECT_EQ(raster->pixel(c.column, c.row), inside ? inside_color : c.result);
    EXPECT_EQ(std::count_if(raster->pixels.begin(), raster->pixels.end(), [](uint8_t p) { return p != 0; }), 1);
}

INSTANTIATE_TEST_SUITE_P(PlotZero, PixelCases, ::testing::ValuesIn(pixel_cases),
                         [](const auto& info) { return info.param.name; });

TEST_F(PlotZeroEvaluator, EvaluatingTwiceRepeatsTheResultAndCountsBoth)
{
    PointEvaluator evaluator = evaluator_for(256);
    for (const pixel_ref ref : {ref_of(100, 240), ref_of(320, 240)}) {
        const int16_t first = evaluator.evaluate_point(ref.byte_index, ref.bit);
        EXPECT_EQ(evaluator.evaluate_point(ref.byte_index, ref.bit), first);
    }
    // A second evaluation iterates again instead of reading the stored pixel, so the total is 26 +
    // 512 = 538, while the maps still hold one bit per point.
    EXPECT_EQ(evaluator.iterations(), 2u * 13 + 2u * 256);
    EXPECT_EQ(set_bits(raster->done_map), 2u);
    EXPECT_EQ(set_bits(raster->inside_map), 1u);
}

// Squared moduli of exactly 4.0 escape; c = -2 would otherwise stay at z = 2 for ever.
TEST(EscapeCount, ExactlyFourHasEscaped)
{
    struct Case {
        long double cr;
        long double ci;
        uint32_t max_iter;
        uint32_t count;
    };
    // A point that does not escape within the limit is reported as max_iter + 1, hence 257 for c =
    // 1/4. That keeps it apart from a point that escapes exactly at the limit.
    const Case cases[] = {
        {2, 0, 256, 0},
        {-2, 0, 256, 0},
        {0, 2, 256, 0},
        {1, 0, 256, 1},  // z1 = 2
        {1, 0, 1, 1},    // the escape test comes before the limit test
        {0.25L, 0, 256, 257},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escape_count(c.cr, c.ci, c.max_iter), c.count) << c.cr << "+" << c.ci << "i, limit " << c.max_iter;
}

// Just right of 1/4 on the real axis the escape count grows without bound as c approaches
// 1/4, one step at a time, so bisection finds a point with any count we like.
double real_point_with_count(uint32_t count)
{
    double stays = 0.25;
    double escapes = 0.26;
    for (int step = 0; step < 200; ++step) {
        const double middle = stays + (escapes - stays) / 2;
        const uint32_t n = escape_count(middle, 0, highest_max_iter);
        // A count above the target means the middle lies too near 1/4, so the lower end moves up;
        // otherwise the upper end moves down.
        if (n == count)
            return middle;
        (n > count ? stays : escapes) = middle;
    }
    // Zero can stand for failure because any point found lies between 0.25 and 0.26.
    return 0;
}

TEST(PointEvaluator, CountsFrom4096AreHalvedIntoTheTable)
{
    struct Case {
        uint32_t count;
        uint16_t looked_up;
    };
    // Halving repeats until the count is below 4096: 10000 goes to 5000 and then 2500, 8192 to
    // 4096 and then 2048, while 4095 is used as it is.
    const Case cases[] = {{5000, 2500}, {10000, 2500}, {8191, 4095}, {8192, 2048}, {4095, 4095}, {4096, 2048}};
    auto raster = std::make_unique<PlotRaster>();
    for (const Case& c : cases) {
        CoordinateTables tables;
        tables.x_of_byte[0] = real_point_with_count(c.count);
        ASSERT_NE(tables.x_of_byte[0], 0) << "no point with count " << c.count;
        ColorTable colors;
        // A single entry differs from the rest, so a result of 9 proves which index was looked up.
        colors.color_of_count.fill(3);
        colors.color_of_count[c.looked_up] = 9;

        PointEvaluator evaluator(tables, colors, *raster, highest_max_iter);
        EXPECT_EQ(evaluator.evaluate_point(0, 0), 9) << "count " << c.count;
        EXPECT_EQ(evaluator.iterations(), c.count);
    }
}

}  // namespace
}  // namespace korvane
