// korvane-render's PNG of a screen, read back by libpng: one pixel per screen pixel in the
// screen's own colours, and pixels shaped as on a 4:3 screen.

#include <gtest/gtest.h>
#include <png.h>

#include "app/plot_comparison.hh"
#include "support/png_reader.hh"

namespace korvane {
namespace {

struct ScreenCase {
    bool ega;
    bool difference;  // the comparison's picture in its own palette, or the plot's screen
};

class ScreenPng : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenPng, HoldsTheScreenAndItsPixelShape)
{
    const ScreenCase c = GetParam();
    const RenderedPlot contour = render_plot(RenderSettings{0, 24, false, false, c.ega, 1, false});
    const RenderedPlot scan = render_plot(RenderSettings{0, 24, true, false, c.ega, 1, false});
    const std::vector<uint8_t> difference = difference_picture(contour, scan);
    const IndexedImage picture = c.difference ? IndexedImage{scan.plot->picture().size, difference, diff_palette()}
                                              : screen_image(contour);

    MemoryOutput memory;
    ASSERT_EQ(write_screen_png(picture, memory), "");
    const testing::ReadPng read = testing::read_png(memory.bytes());
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.width, 640u);
    EXPECT_EQ(read.height, c.ega ? 350u : 480u);
    EXPECT_TRUE(std::equal(read.pixels.begin(), read.pixels.end(), picture.pixels.begin(), picture.pixels.end()));
    ASSERT_EQ(read.palette.size(), picture.palette.size());
    for (size_t i = 0; i < picture.palette.size(); ++i)
        EXPECT_TRUE(read.palette[i].red == picture.palette[i].red && read.palette[i].green == picture.palette[i].green &&
                    read.palette[i].blue == picture.palette[i].blue)
            << "palette entry " << i;
    // 640x350 shown at 4:3 has pixels 480/350 times as tall as wide: fewer of them to a unit
    // down than across. 640x480's are square.
    if (c.ega) {
        ASSERT_TRUE(read.phys);
        EXPECT_EQ(read.phys->across, 48u);
        EXPECT_EQ(read.phys->down, 35u);
        EXPECT_EQ(read.phys->unit, PNG_RESOLUTION_UNKNOWN);
    } else {
        EXPECT_FALSE(read.phys);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenPng,
                         ::testing::Values(ScreenCase{false, false}, ScreenCase{true, false}, ScreenCase{false, true},
                                           ScreenCase{true, true}));

}  // namespace
}  // namespace korvane
