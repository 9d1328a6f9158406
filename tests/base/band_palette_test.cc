/*
 * Checks how a palette of stops becomes one colour per band, and that the built-in palettes keep
 * the rules for stops. The colour list starts with the inside's black, so n bands give n + 1
 * entries. Band i of n, counted from 0, takes the palette's colour at i / n of the cycle.
 */
#include "base/band_palette.hh"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace korvane {
namespace {

std::vector<Rgb> vga_colors(std::initializer_list<int> indices)
{
    std::vector<Rgb> colors;
    for (const int index : indices)
        colors.push_back(default_palette[static_cast<size_t>(index)]);
    return colors;
}

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{0xFF, 0xFF, 0xFF};
constexpr Rgb grey{0x80, 0x80, 0x80};  // half way, rounded
constexpr Rgb red{0xFF, 0, 0};

TEST(BandColors, FifteenBandsOfTheVgaPaletteAreItsColours)
{
    // Comparing with both end iterators checks the length too: 15 bands and the inside make the 16
    // entries of the default palette.
    const std::vector<Rgb> colors = band_colors(*built_in_palette("vga"), 15);
    EXPECT_TRUE(std::equal(colors.begin(), colors.end(), default_palette.begin(), default_palette.end()));
}

TEST(BandColors, ThePaletteIsSpreadOverTheBandsRoundItsCycle)
{
    const BandPalette vga = *built_in_palette("vga");
    // At 0.75 the blend is half way from white at 0.5 to the first stop, met again at 1, hence the
    // last grey.
    const BandPalette two{"two", {{0, black}, {0.5, white}}};
    // Position 0 lies half way between the white at 0.75 of the round before and the black at
    // 0.25, so the first band is grey.
    const BandPalette late{"late", {{0.25, black}, {0.75, white}}};
    // With false as the last member a stop's colour holds until the next one: 0.25 is still red
    // and 0.75 still white.
    const BandPalette held{"held", {{0, red}, {0.5, white}}, false};
    const BandPalette one{"one", {{0.4, red}}};
    struct Case {
        const char* what;
        const BandPalette& palette;
        uint16_t bands;
        std::vector<Rgb> colors;  // inside's black first
    };
    // The 15 VGA colours hold too. In 5 bands, band 1 is at 1/5 of the cycle, stop 3, which is
    // entry 4; in 2 bands, band 1 falls at 7.5, stays on stop 7 and gives entry 8.
    const Case cases[] = {
        {"vga in 5", vga, 5, vga_colors({0, 1, 4, 7, 10, 13})},
        {"vga in 2", vga, 2, vga_colors({0, 1, 8})},
        {"vga in 30", vga, 30, vga_colors({0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11,
                                          12, 12, 13, 13, 14, 14, 15, 15})},
        {"blended, back to the first stop", two, 4, {black, black, grey, white, grey}},
        {"before the first stop, from the last", late, 4, {black, grey, black, grey, white}},
        {"held", held, 4, {black, red, red, white, white}},
        {"one stop", one, 3, {black, red, red, red}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Rgb> colors = band_colors(c.palette, c.bands);
        // Must stop the test on a mismatch, as the loop below indexes both lists by the length of
        // one.
        ASSERT_EQ(colors.size(), c.colors.size());
        for (size_t i = 0; i < colors.size(); ++i)
            EXPECT_EQ(colors[i], c.colors[i]) << "entry " << i;
    }
}

TEST(BuiltInPalettes, AreWellFormedAndFoundByName)
{
    std::set<std::string> names;
    for (const BandPalette& palette : built_in_palettes()) {
        EXPECT_TRUE(names.insert(palette.name).second) << palette.name;
        ASSERT_FALSE(palette.stops.empty()) << palette.name;
        // Stops rise strictly from 0 to below 1, since 1 is position 0 of the next round.
        for (size_t i = 0; i < palette.stops.size(); ++i) {
            EXPECT_TRUE(palette.stops[i].at >= 0 && palette.stops[i].at < 1) << palette.name;
            EXPECT_TRUE(i == 0 || palette.stops[i - 1].at < palette.stops[i].at) << palette.name;
        }
        // Compares addresses: the lookup must return the list's own entry, not a copy.
        EXPECT_EQ(built_in_palette(palette.name), &palette);
        // 255 bands and the inside fill the 256 values of an 8-bit index.
        EXPECT_EQ(band_colors(palette, 255).size(), 256u);
    }
    EXPECT_EQ(built_in_palettes().front().name, "vga");
    EXPECT_EQ(built_in_palette("nonesuch"), nullptr);
    EXPECT_EQ(built_in_palette_names().substr(0, 5), "vga, ");
}

}  // namespace
}  // namespace korvane
