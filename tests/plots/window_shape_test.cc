/*
 * Checks how a window is fitted to a picture's shape. window_at widens a preset's window about its
 * centre, along one axis only, until the pixels are square, but leaves a window given by its edges
 * alone. has_square_pixels then tells whether a window and a size agree, to within a pixel.
 */
#include "plots/window_shape.hh"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// Plot 0's window, 3.2 by 2.4 about -0.5 + 0i.
const AskedWindow plot_0 = preset_window(0);

TEST(WindowShape, AClassicWindowIsWidenedToThePicturesShapeAboutItsCentre)
{
    struct Case {
        uint32_t width;
        uint32_t height;
        FreeWindow expected;
    };
    const FreeWindow same = plot_0.window;
    // At 1920 x 1080 the half width 1.6 grows to 1.6 x 4/3 = 2.1333, so x runs from -2.6333 to
    // 1.6333 about -0.5 while y stays as it was. 8 x 7 is left alone because 8 across ask for 6
    // down, one row away.
    const Case cases[] = {
        {640, 480, same},
        {1280, 960, same},
        {641, 480, same},  // within a pixel of 4:3 either way
        {640, 481, same},
        {8, 7, same},
        {1920, 1080, {-0.5L - 1.6L * 4 / 3, -0.5L + 1.6L * 4 / 3, -1.2L, 1.2L}},  // 16:9 is 4/3 as wide as 4:3
        {480, 640, {-2.1L, 1.1L, -1.2L * 16 / 9, 1.2L * 16 / 9}},               // 3:4 is 16/9 as tall
        {640, 350, {-0.5L - 1.6L * 480 / 350, -0.5L + 1.6L * 480 / 350, -1.2L, 1.2L}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        const FreeWindow w = window_at(plot_0, {c.width, c.height});
        // About two units in the last place of a double between 2 and 4, where the largest edges
        // lie.
        const long double tolerance = 1e-15L;
        EXPECT_NEAR(static_cast<double>(w.x_min), static_cast<double>(c.expected.x_min), tolerance);
        EXPECT_NEAR(static_cast<double>(w.x_max), static_cast<double>(c.expected.x_max), tolerance);
        EXPECT_NEAR(static_cast<double>(w.y_min), static_cast<double>(c.expected.y_min), tolerance);
        EXPECT_NEAR(static_cast<double>(w.y_max), static_cast<double>(c.expected.y_max), tolerance);
        EXPECT_TRUE(has_square_pixels(w, {c.width, c.height}));  // plot 0's window is 4:3
    }
    // At the classic sizes the window is the preset's to the bit, so the picture is the classic one.
    const FreeWindow classic = window_at(plot_0, {640, 480});
    EXPECT_EQ(classic.x_min, same.x_min);
    EXPECT_EQ(classic.x_max, same.x_max);
    EXPECT_EQ(classic.y_min, same.y_min);
    EXPECT_EQ(classic.y_max, same.y_max);
}

TEST(WindowShape, AGivenWindowIsDrawnAsGivenAndItsPixelsSaidSquareOrNot)
{
    const FreeWindow given{-2, 2, -1, 1};
    // With false the edges are kept, although 1000 x 300 is far from the window's 2:1 shape.
    const FreeWindow drawn = window_at(AskedWindow{given, false}, {1000, 300});
    EXPECT_EQ(drawn.x_min, given.x_min);
    EXPECT_EQ(drawn.y_max, given.y_max);

    struct Case {
        uint32_t width;
        uint32_t height;
        bool square;
    };
    // 4 by 2: at 1000 across, 500 down; a pixel either way is square enough.
    for (const Case& c : {Case{1000, 500, true}, Case{1000, 501, true}, Case{1002, 500, true}, Case{1000, 502, false},
                          Case{1003, 500, false}, Case{1000, 300, false}, Case{1, 1, true}, Case{1, 100, false}}) {
        // 1002 across ask for 501 down, one from 500, and pass; 1003 ask for 501.5 and do not.
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(has_square_pixels(given, {c.width, c.height}), c.square);
    }
}

TEST(WindowShape, TheWholeJuliaSetIsCentredOnZeroAndHoldsTheDiscOfRadiusTwoAcross)
{
    // A half width of 2 and a half height of 1.5 have the 4:3 shape. The wider and the taller
    // picture only add to one of them, so both lower bounds hold at each size.
    for (const auto& [width, height] : {std::pair{640u, 480u}, std::pair{1920u, 1080u}, std::pair{300u, 900u}}) {
        const FreeWindow w = window_at(whole_julia_set, {width, height});
        EXPECT_EQ(w.x_min + w.x_max, 0);
        EXPECT_EQ(w.y_min + w.y_max, 0);
        EXPECT_GE(w.x_max, 2);
        EXPECT_GE(w.y_max, 1.5L);
        EXPECT_TRUE(has_square_pixels(w, {width, height}));
    }
}

}  // namespace
}  // namespace korvane
