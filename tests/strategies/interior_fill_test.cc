#include "strategies/interior_fill.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "plot_fixture.hh"

namespace korvane {
namespace {

using testing::set_code;

constexpr int16_t no_bound = 0;
constexpr uint16_t b = 1000;  // a byte in the middle of the screen

int px(int byte_index, int bit)
{
    return byte_index * 8 + bit;
}

pixel_ref pixel_of(int index)
{
    return pixel_ref{static_cast<uint16_t>(index / 8), static_cast<uint8_t>(index % 8)};
}

struct Paint {
    uint16_t start;
    uint16_t bytes;
    uint8_t mask;
};

// One run of uncalculated pixels, first to last in raster order, between two bounds;
// everything else is calculated in a colour of its own.
struct FillCase {
    std::string name;
    int first;
    int last;
    int16_t left_code;
    int16_t right_code;
    std::vector<Paint> painted;  // in the right bound's colour
    uint16_t last_byte = raster_bytes - 1;
};

void PrintTo(const FillCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr uint8_t filler_color = 9;
constexpr uint8_t stale_color = 12;  // what an uncalculated pixel shows, so that painting it black is seen too

// Where the screen first differs from what was expected, or -1.
long first_difference(const PlotRaster& raster, const std::array<uint8_t, raster_pixels>& expected)
{
    const auto at = std::mismatch(raster.pixels.begin(), raster.pixels.end(), expected.begin());
    return at.first == raster.pixels.end() ? -1 : at.first - raster.pixels.begin();
}

class InteriorFill : public ::testing::TestWithParam<FillCase> {
protected:
    std::unique_ptr<PlotRaster> raster = std::make_unique<PlotRaster>();
    std::unique_ptr<std::array<uint8_t, raster_pixels>> expected = std::make_unique<std::array<uint8_t, raster_pixels>>();
};

TEST_P(InteriorFill, PaintsARunOnlyBetweenTwoBoundsOfOneBand)
{
    const FillCase& c = GetParam();
    raster->last_byte = c.last_byte;
    raster->done_map.fill(0xFF);
    raster->pixels.fill(filler_color);
    for (int i = c.first; i <= c.last; ++i) {
        raster->done_map[i / 8] &= static_cast<uint8_t>(~bit_mask[i % 8]);
        raster->pixels[i] = stale_color;
    }
    if (c.left_code != no_bound)
        set_code(*raster, pixel_of(c.first - 1), c.left_code);
    if (c.right_code != no_bound)
        set_code(*raster, pixel_of(c.last + 1), c.right_code);
    *expected = raster->pixels;
    for (const Paint& p : c.painted)
        for (int byte_index = p.start; byte_index < p.start + p.bytes; ++byte_index)
            for (int bit = 0; bit < 8; ++bit)
                if (p.mask & bit_mask[bit])
                    (*expected)[px(byte_index, bit)] = static_cast<uint8_t>(c.right_code);
    const auto done_before = raster->done_map;
    const auto inside_before = raster->inside_map;

    interior_fill(*raster);

    EXPECT_EQ(first_difference(*raster, *expected), -1);
    EXPECT_EQ(raster->done_map, done_before);
    EXPECT_EQ(raster->inside_map, inside_before);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InteriorFill,
    ::testing::Values(
        FillCase{"single_pixel", px(b, 3), px(b, 3), 5, 5, {{b, 1, 0x10}}},
        FillCase{"within_one_byte", px(b, 2), px(b, 5), 5, 5, {{b, 1, 0x3C}}},
        FillCase{"across_two_bytes", px(b, 6), px(b + 1, 1), 5, 5, {{b, 1, 0x03}, {b + 1, 1, 0xC0}}},
        FillCase{"across_four_bytes", px(b, 7), px(b + 3, 0), 5, 5, {{b, 1, 0x01}, {b + 1, 2, 0xFF}, {b + 3, 1, 0x80}}},
        // Its left bound is the last pixel of the row above.
        FillCase{"from_a_row_start", px(160, 0), px(160, 2), 5, 5, {{160, 1, 0xE0}}},
        FillCase{"over_rows", px(b, 4), px(b + 160, 2), 5, 5, {{b, 1, 0x0F}, {b + 1, 159, 0xFF}, {b + 160, 1, 0xE0}}},
        FillCase{"bounds_of_two_bands", px(b, 2), px(b, 5), 4, 7, {}},
        FillCase{"inside_on_the_left", px(b, 2), px(b, 5), inside_code, 4, {}},
        FillCase{"inside_on_both_sides", px(b, 2), px(b, 5), inside_code, inside_code, {}},
        FillCase{"from_the_first_pixel", px(0, 0), px(0, 3), no_bound, 5, {}},
        FillCase{"open_at_the_end", px(38398, 3), px(38399, 7), 5, no_bound, {}},
        // The done map is read eight bytes at a time where eight remain, else a byte at a time.
        FillCase{"across_a_long_run", px(b, 1), px(b + 20, 6), 5, 5, {{b, 1, 0x7F}, {b + 1, 19, 0xFF}, {b + 20, 1, 0xFE}}},
        FillCase{"across_the_last_eight_bytes", px(38390, 1), px(38397, 6), 5, 5,
                 {{38390, 1, 0x7F}, {38391, 6, 0xFF}, {38397, 1, 0xFE}}},
        FillCase{"ending_in_the_last_byte", px(38399, 2), px(38399, 5), 5, 5, {{38399, 1, 0x3C}}},
        // At 640x350 the raster ends with byte 27999; what lies after it is no bound.
        FillCase{"open_at_the_end_of_350", px(27999, 4), px(27999, 7), 5, 5, {}, 27999}),
    [](const auto& info) { return info.param.name; });

TEST(InteriorFillWholeRaster, NothingToFillWithNoneOrAllCalculated)
{
    for (const uint8_t done : {uint8_t{0x00}, uint8_t{0xFF}}) {
        SCOPED_TRACE(static_cast<int>(done));
        auto raster = std::make_unique<PlotRaster>();
        raster->done_map.fill(done);
        for (size_t i = 0; i < raster_pixels; ++i)
            raster->pixels[i] = static_cast<uint8_t>(i % 15 + 1);
        auto before = std::make_unique<std::array<uint8_t, raster_pixels>>(raster->pixels);

        interior_fill(*raster);

        EXPECT_EQ(first_difference(*raster, *before), -1);
    }
}

}  // namespace
}  // namespace korvane
