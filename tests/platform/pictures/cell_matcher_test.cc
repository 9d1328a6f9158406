#include "platform/pictures/cell_matcher.hh"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace korvane {
namespace {

// A cell of 8 x 8 pixels drawn as rows of '#' (colour 1) and '.' (colour 0).
std::array<uint8_t, 64> cell_of(const std::array<std::string, 8>& rows)
{
    std::array<uint8_t, 64> pixels{};
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 8; ++x)
            pixels[y * 8 + x] = rows[y][x] == '#' ? 1 : 0;
    return pixels;
}

constexpr Rgb blue{0x00, 0x00, 0xAA};
constexpr Rgb yellow{0xFF, 0xFF, 0x55};

// A cell of two colours in a symbol's shape is that symbol in those colours, either way round.
TEST(CellMatcher, ACellInASymbolsShapeIsThatSymbol)
{
    struct Case {
        std::array<std::string, 8> rows;
        CellMatch match;
    };
    const Case cases[] = {
        {{"########", "########", "########", "########", "........", "........", "........", "........"},
         {"\u2580", yellow, blue}},
        {{"........", "........", "........", "........", "########", "########", "########", "########"},
         {"\u2580", blue, yellow}},
        {{"####....", "####....", "####....", "####....", "........", "........", "........", "........"},
         {"\u2598", yellow, blue}},
        {{"....####", "....####", "....####", "....####", "####....", "####....", "####....", "####...."},
         {"\u259E", yellow, blue}},
        {{"........", "........", "........", "........", "........", "........", "########", "########"},
         {"\u2582", yellow, blue}},
        {{"#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."},
         {"\u258F", yellow, blue}},
        {{"#######.", "#######.", "#######.", "#######.", "#######.", "#######.", "#######.", "#######."},
         {"\u2595", blue, yellow}},
        {{"........", "........", "........", "........", "........", "........", "........", "........"},
         {full_block, blue, blue}},
    };
    const std::array<Rgb, 2> colors{blue, yellow};
    for (const Case& c : cases) {
        const std::array<uint8_t, 64> pixels = cell_of(c.rows);
        EXPECT_EQ(match_cell(pixels.data(), 8, colors), c.match) << c.rows[0] << " " << c.rows[7];
    }
}

// Pixels of a third colour go to the side whose mean they are nearest, and the means are the
// colours: the cell's rows apart by its stride in a wider picture.
TEST(CellMatcher, ThreeColoursGiveTheShapeOfLeastErrorAndItsMeans)
{
    const std::array<Rgb, 3> colors{{{0, 0, 0}, {200, 200, 200}, {180, 180, 180}}};
    std::array<uint8_t, 16 * 8> pixels{};
    for (size_t y = 0; y < 8; ++y)
        for (size_t x = 0; x < 8; ++x)
            pixels[y * 16 + x] = y >= 4 ? 0 : x < 4 ? 1 : 2;
    const CellMatch match = match_cell(pixels.data(), 16, colors);
    EXPECT_EQ(match, (CellMatch{"\u2580", {190, 190, 190}, {0, 0, 0}}));
}

}  // namespace
}  // namespace korvane
