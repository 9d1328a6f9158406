#include "platform/pictures/raster_scaler.hh"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

TEST(RasterScaler, FitsTheLargestFourByThreeIntoTheBox)
{
    struct Case {
        PixelSize box;
        PixelSize fitted;
    };
    const Case cases[] = {
        {{640, 480}, {640, 480}},    // exactly 4:3
        {{1920, 1080}, {1440, 1080}},  // wide: the height decides
        {{1000, 1000}, {1000, 750}},   // tall: the width decides
        {{801, 601}, {800, 600}},      // a pixel to spare each way
        {{1283, 962}, {1280, 960}},
        {{4, 3}, {4, 3}},              // the smallest there is
        {{3, 100}, {0, 0}},            // too narrow for any
        {{100, 2}, {0, 0}},            // too low for any
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const PixelSize fitted = RasterScaler::fit(c.box);
        EXPECT_EQ(fitted.width, c.fitted.width) << c.box.width << "x" << c.box.height;
        EXPECT_EQ(fitted.height, c.fitted.height) << c.box.width << "x" << c.box.height;
    }
}

// Each pixel takes the source pixel under its centre.
TEST(RasterScaler, TakesTheSourcePixelUnderEachCentre)
{
    const std::vector<uint8_t> source = {
        1, 2, 3,
        4, 5, 6,
    };
    const std::vector<Rgb> palette(7, Rgb{1, 2, 3});
    RasterScaler scaler;
    // Columns: centres at 0.75 and 2.25 source pixels; rows: at 0.25, 0.75, 1.25, 1.75.
    const IndexedImage scaled = scaler.scale({3, 2, source, palette}, {2, 4});
    EXPECT_EQ(scaled.palette.data(), palette.data()) << "the colours go with the pixels";
    ASSERT_EQ(scaled.size.width, 2);
    ASSERT_EQ(scaled.size.height, 4);
    const std::vector<uint8_t> expected = {
        1, 3,
        1, 3,
        4, 6,
        4, 6,
    };
    EXPECT_EQ(std::vector<uint8_t>(scaled.pixels.begin(), scaled.pixels.end()), expected);
}

class ScreenScaling : public ::testing::Test {
protected:
    // Row r of the screen in colour r % 16, and column c of the first row in colour c % 16:
    // each pixel tells where it came from.
    static std::vector<uint8_t> screen(int height)
    {
        std::vector<uint8_t> pixels(size_t{640} * size_t(height));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < 640; ++column)
                pixels[size_t(row) * 640 + size_t(column)] = static_cast<uint8_t>((row == 0 ? column : row) % 16);
        return pixels;
    }

    RasterScaler scaler;
};

TEST_F(ScreenScaling, ShowsBothScreensAtTheSameFourByThreeSize)
{
    const std::vector<uint8_t> vga = screen(480);
    const std::vector<uint8_t> ega = screen(350);
    for (const PixelSize box : {PixelSize{1920, 1080}, PixelSize{1000, 1000}, PixelSize{640, 480}}) {
        const PixelSize expected = RasterScaler::fit(box);
        const IndexedImage from_vga = scaler.scale_to_fit({640, 480, vga}, box);
        EXPECT_EQ(from_vga.size, expected);
        const IndexedImage from_ega = scaler.scale_to_fit({640, 350, ega}, box);
        EXPECT_EQ(from_ega.size, expected);
    }
}

TEST_F(ScreenScaling, KeepsAScreenThatFitsExactlyAsItIs)
{
    const std::vector<uint8_t> vga = screen(480);
    const IndexedImage scaled = scaler.scale_to_fit({640, 480, vga}, {640, 480});
    EXPECT_EQ(std::vector<uint8_t>(scaled.pixels.begin(), scaled.pixels.end()), vga);
}

// 350 rows stretched to 480: every row shows, in order, none left out.
TEST_F(ScreenScaling, StretchesTheLowScreenWithoutLosingARow)
{
    const std::vector<uint8_t> ega = screen(350);
    const IndexedImage scaled = scaler.scale_to_fit({640, 350, ega}, {640, 480});
    ASSERT_EQ(scaled.size.height, 480);
    int source_row = 0;
    for (int row = 1; row < 480; ++row) {
        const uint8_t color = scaled.pixels[size_t(row) * 640];
        if (color != source_row % 16)
            ++source_row;
        ASSERT_EQ(color, source_row % 16) << "row " << row;
    }
    EXPECT_EQ(source_row, 349);
}

TEST_F(ScreenScaling, GivesNothingForABoxTooSmall)
{
    const std::vector<uint8_t> vga = screen(480);
    const IndexedImage scaled = scaler.scale_to_fit({640, 480, vga}, {3, 2});
    EXPECT_EQ(scaled.size.width, 0);
    EXPECT_TRUE(scaled.pixels.empty());
}

}  // namespace
}  // namespace korvane
