/*
 * Checks the 640-column raster's bookkeeping: the masks that select pixels in a byte, the painting
 * calls, and the done and inside maps that decide what a point reads back as. An address is a byte
 * index, 80 to a row, plus a bit counted from the left, while the pixels array has one entry per
 * pixel, eight for each byte index. Painting touches the pixels alone, so the tests go through
 * small helpers that mark the maps as well when a pixel must count as evaluated. The fixture gives
 * each test its own raster, and results are read through both the pixels and the maps.
 */
#include "raster/plot_raster.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <vector>

namespace korvane {
namespace {

class Raster : public ::testing::Test {
protected:
    // What the evaluator does for an escaped and for an inside pixel.
    void evaluated(uint16_t byte_index, uint8_t bit, uint8_t color)
    {
        raster->mark_done(byte_index, bit);
        raster->plot_pixel(byte_index, bit_mask[bit], color);
    }
    // Marks both maps, because read_point takes inside_code from the inside map and not from the
    // colour on screen.
    void evaluated_inside(uint16_t byte_index, uint8_t bit)
    {
        raster->mark_done(byte_index, bit);
        raster->mark_inside(byte_index, bit);
        raster->plot_pixel(byte_index, bit_mask[bit], inside_color);
    }

    std::array<uint8_t, 8> byte_pixels(uint16_t byte_index) const
    {
        std::array<uint8_t, 8> colors{};
        std::copy_n(raster->pixels.begin() + byte_index * 8, 8, colors.begin());
        return colors;
    }

    std::unique_ptr<PlotRaster> raster = std::make_unique<PlotRaster>();
};

TEST(MaskTables, MatchTheirDefinitions)
{
    struct Row {
        uint8_t bit_mask;
        uint8_t run_start_mask;
        uint8_t run_end_mask;
    };
    constexpr Row rows[8] = {{0x80, 0xFF, 0x80}, {0x40, 0x7F, 0xC0}, {0x20, 0x3F, 0xE0}, {0x10, 0x1F, 0xF0},
                             {0x08, 0x0F, 0xF8}, {0x04, 0x07, 0xFC}, {0x02, 0x03, 0xFE}, {0x01, 0x01, 0xFF}};
    for (size_t b = 0; b < 8; ++b) {
        EXPECT_EQ(bit_mask[b], rows[b].bit_mask) << b;
        EXPECT_EQ(run_start_mask[b], rows[b].run_start_mask) << b;
        EXPECT_EQ(run_end_mask[b], rows[b].run_end_mask) << b;
        // The start mask covers pixel b to the right edge and the end mask the left edge to pixel
        // b, so they share just b: for b = 3, 0x1F & 0xF0 = 0x10.
        EXPECT_EQ(run_start_mask[b] & run_end_mask[b], bit_mask[b]) << b;
    }
}

TEST_F(Raster, PaintedButNeverEvaluatedReadsZero)
{
    // Byte 100 is 80 + 20, so row 1, column 20 * 8 = 160.
    raster->draw_run(5, 0xFF, 100, 1);  // row 1, columns 160..167
    EXPECT_EQ(raster->pixel(159, 1), 0);
    EXPECT_EQ(raster->pixel(168, 1), 0);
    for (uint8_t bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(raster->pixel(160 + bit, 1), 5);
        // The colour is on screen, but draw_run leaves the done map alone, so the point still
        // counts as not calculated.
        EXPECT_EQ(raster->read_point(100, bit), not_calculated);
        EXPECT_EQ(raster->test_done(100, bit), 0);
    }
}

TEST_F(Raster, EscapedPixelReadsItsColour)
{
    evaluated(200, 3, 9);
    EXPECT_EQ(raster->read_point(200, 3), 9);
    EXPECT_EQ(raster->test_done(200, 3), 1);
    // The neighbours on either side share the byte, so marking more than the one bit would show
    // here.
    EXPECT_EQ(raster->read_point(200, 2), not_calculated);
    EXPECT_EQ(raster->test_done(200, 4), 0);
}

// Only the map says a pixel is inside; the screen shows it in blue, then black.
TEST_F(Raster, InsideReadsSixteenBeforeAndAfterBlackening)
{
    for (uint8_t bit = 0; bit < 8; ++bit)
        evaluated(38399, bit, 9);
    evaluated_inside(38399, 3);  // in the last byte, which blacken_inside must reach
    // Copies, to show that blackening changes only the pixels; read_point still needs the inside
    // bit afterwards.
    const auto done = raster->done_map;
    const auto inside = raster->inside_map;

    EXPECT_EQ(raster->read_point(38399, 3), inside_code);
    EXPECT_EQ(byte_pixels(38399), (std::array<uint8_t, 8>{9, 9, 9, inside_color, 9, 9, 9, 9}));

    raster->blacken_inside();
    EXPECT_EQ(raster->read_point(38399, 3), inside_code);
    EXPECT_EQ(byte_pixels(38399), (std::array<uint8_t, 8>{9, 9, 9, 0, 9, 9, 9, 9}));
    EXPECT_EQ(raster->done_map, done);
    EXPECT_EQ(raster->inside_map, inside);
}

TEST_F(Raster, BlackenInsideWithEmptyMapChangesNothing)
{
    // 0xA5 sets pixels 0, 2, 5 and 7 of each byte. The loop then adds evaluated pixels, so both
    // painted and done pixels must survive when none is inside.
    raster->draw_run(7, 0xA5, 0, 1000);
    for (uint16_t b = 0; b < 80; ++b)
        evaluated(b, b % 8, 12);
    const auto before = raster->pixels;
    raster->blacken_inside();
    EXPECT_EQ(raster->pixels, before);
}

struct ReadCase {
    uint16_t last_byte;
    uint16_t byte_index;
    uint8_t bit;
    // Either a colour or off_screen, so it needs a signed type wider than the pixels.
    int16_t expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << "byte " << c.byte_index << " bit " << int{c.bit} << " last_byte " << c.last_byte;
}

class ReadPoint : public Raster, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadPoint, InvalidAddressesGiveMinusOne)
{
    // Every pixel evaluated, so a valid address reads its colour.
    raster->done_map.fill(0xFF);
    raster->pixels.fill(7);
    // The last valid index, inclusive: with 27999 (350 rows of 80 bytes, less one) byte 28000 is
    // off screen although the array has pixels for it.
    raster->last_byte = GetParam().last_byte;
    EXPECT_EQ(raster->read_point(GetParam().byte_index, GetParam().bit), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Addresses, ReadPoint,
                         ::testing::Values(ReadCase{38399, 0, 8, off_screen}, ReadCase{38399, 0, 255, off_screen},
                                           ReadCase{38399, 38400, 0, off_screen},
                                           ReadCase{38399, 65535, 0, off_screen},  // byte 0 minus 1
                                           ReadCase{38399, 38399, 7, 7}, ReadCase{38399, 0, 0, 7},
                                           ReadCase{27999, 28000, 0, off_screen}, ReadCase{27999, 27999, 7, 7}));

TEST_F(Raster, DrawRunPaintsTheMaskInEachByte)
{
    struct Case {
        uint8_t mask;
        uint16_t byte_count;
        std::vector<int> columns;  // of row 0, starting at byte 10
    };
    const Case cases[] = {
        {0xFF, 1, {80, 81, 82, 83, 84, 85, 86, 87}},
        {0x80, 3, {80, 88, 96}},
        {0x01, 2, {87, 95}},
    };
    for (const Case& c : cases) {
        // A fresh raster for each case, or the pixels of the case before would be collected too.
        raster = std::make_unique<PlotRaster>();
        raster->draw_run(6, c.mask, 10, c.byte_count);
        std::vector<int> painted;
        // In row 0 the array index is the column: mask 0x80 over 3 bytes from byte 10 gives 80, 88
        // and 96.
        for (size_t i = 0; i < raster->pixels.size(); ++i)
            if (raster->pixels[i] != 0) {
                EXPECT_EQ(raster->pixels[i], 6);
                painted.push_back(static_cast<int>(i));
            }
        EXPECT_EQ(painted, c.columns) << "mask " << int{c.mask};
        EXPECT_EQ(std::count(raster->done_map.begin(), raster->done_map.end(), 0), raster->done_map.size());
    }
}

TEST_F(Raster, PlotPixelChangesOnlyTheMaskedPixels)
{
    struct Case {
        uint8_t mask;
        uint8_t color;
        std::array<uint8_t, 8> after;
    };
    const Case cases[] = {
        {0x18, 12, {1, 2, 3, 12, 12, 6, 7, 8}},
        {0xFF, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x01, 0x1F, {1, 2, 3, 4, 5, 6, 7, 15}},  // only the low four bits are a colour
    };
    for (const Case& c : cases) {
        // Resets the byte to 1..8 before each case; the colours are distinct and nonzero, so a
        // pixel wrongly changed or moved shows up. Mask 0x18 then replaces the 4 and the 5.
        for (uint8_t bit = 0; bit < 8; ++bit)
            raster->plot_pixel(40, bit_mask[bit], static_cast<uint8_t>(bit + 1));
        raster->plot_pixel(40, c.mask, c.color);
        EXPECT_EQ(byte_pixels(40), c.after) << "mask " << int{c.mask};
    }
}

// Plane p holds bit p of each palette index, the leftmost pixel in the byte's top bit.
TEST_F(Raster, PlaneBytesAgreeWithPixels)
{
    constexpr std::array<uint8_t, 8> colors = {0, 1, 2, 4, 8, 15, 9, 6};
    for (uint8_t bit = 0; bit < 8; ++bit)
        raster->plot_pixel(38399, bit_mask[bit], colors[bit]);
    // The odd colours 1, 15 and 9 sit at pixels 1, 5 and 6: 0x40 + 0x04 + 0x02 = 0x46.
    EXPECT_EQ(raster->plane_byte(0, 38399), 0x46);
    EXPECT_EQ(raster->plane_byte(1, 38399), 0x25);
    EXPECT_EQ(raster->plane_byte(2, 38399), 0x15);
    EXPECT_EQ(raster->plane_byte(3, 38399), 0x0E);
    EXPECT_EQ(raster->plane_byte(0, 38398), 0);
}

}  // namespace
}  // namespace korvane
