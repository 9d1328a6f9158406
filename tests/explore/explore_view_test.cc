/*
 * Checks the functions that turn one view into another and the command line that reproduces a
 * view. A view holds a centre and a span across, and the picture size supplies the rest, so the
 * tests map pixels to plane points before and after a change and compare them. Results of
 * arithmetic are compared within a few units of the last place of extended precision, while
 * copied, clamped or printed values must match exactly.
 */
#include "explore/explore_view.hh"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace korvane {
namespace {

// The window is 3.2 by 2.4 and the picture's steps are 640 by 400, a wider shape. Fitting
// therefore keeps the height of 2.4 and widens the span to 2.4 * 640 / 400 = 3.84, about the
// centre -0.5.
constexpr PixelSize picture{641, 401};  // steps of span / 640 across and down
constexpr FreeWindow plot_zero{-2.1L, 1.1L, -1.2L, 1.2L};

ExploreView start_view()
{
    return fitted_view(plot_zero, picture, 256);
}

// Within a few ulps of the larger magnitude: the arithmetic of a view is not exact.
void expect_near(long double actual, long double expected, long double scale)
{
    // The scale is the size of the coordinates involved, not of the result, so a value near 0
    // keeps a usable tolerance. With the scale of 4 used here it comes to 2^-58, about 3.5e-18.
    EXPECT_LE(std::fabs(actual - expected), 8 * std::ldexp(scale, -63)) << static_cast<double>(actual) << " "
                                                                          << static_cast<double>(expected);
}

TEST(ExploreView, AFittedViewShowsAllOfTheWindowAndTouchesItOnOneAxis)
{
    struct Case {
        const char* name;
        FreeWindow window;
        PixelSize size;
        long double span;
    };
    // Spans count steps, not pixels: 801 by 201 pixels are 800 by 200 steps, so a height of 2.4
    // needs a span of 9.6. In the narrow picture the width of 3.2 already decides.
    const Case cases[] = {
        {"a picture wider than the window: the height fits", plot_zero, {801, 201}, 2.4L * 800 / 200},
        {"a picture narrower than the window: the width fits", plot_zero, {201, 801}, 3.2L},
        {"the same shape", {-1, 1, -1, 1}, {101, 101}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExploreView view = fitted_view(c.window, c.size, 300);
        expect_near(view.place.span, c.span, 4);
        EXPECT_EQ(view.max_iter, 300u);
        // Whichever axis was fitted, the window asked for must lie wholly inside the one shown.
        // The slack of 1e-15 absorbs rounding on the axis that only just touches.
        const FreeWindow shown = free_view_of(view, c.size).window;
        EXPECT_LE(shown.x_min, c.window.x_min + 1e-15L);
        EXPECT_GE(shown.x_max, c.window.x_max - 1e-15L);
        EXPECT_LE(shown.y_min, c.window.y_min + 1e-15L);
        EXPECT_GE(shown.y_max, c.window.y_max - 1e-15L);
    }
}

TEST(ExploreView, ItsWindowIsTheOneKorvaneRenderTakesFromCentreAndSpan)
{
    const ExploreView view = start_view();
    const FreeView free = free_view_of(view, picture);
    const ViewPlace& place = view.place;
    // The comparison is exact, because both windows must come from the same arithmetic on the same
    // centre and span for a printed command to give the same picture.
    const FreeWindow expected =
        window_around(place.center, place.span, picture);
    EXPECT_EQ(free.window.x_min, expected.x_min);
    EXPECT_EQ(free.window.x_max, expected.x_max);
    EXPECT_EQ(free.window.y_min, expected.y_min);
    EXPECT_EQ(free.window.y_max, expected.y_max);
    EXPECT_EQ(free.size, picture);
    // Pixel centres: 0 on the left edge, the last on the right edge, the top row on y_max.
    const PlanePoint top_left = plane_point(view, picture, {0, 0});
    // Pixel 640 of 641 and 400 of 401 are the last ones, so the corners test that steps are span /
    // 640 and that rows run downwards while the imaginary part runs up.
    const PlanePoint bottom_right = plane_point(view, picture, {640, 400});
    expect_near(top_left.re, free.window.x_min, 4);
    expect_near(top_left.im, free.window.y_max, 4);
    expect_near(bottom_right.re, free.window.x_max, 4);
    expect_near(bottom_right.im, free.window.y_min, 4);
}

TEST(ExploreView, ZoomingAboutAPointKeepsThatPointUnderIt)
{
    struct Case {
        PicturePoint point;
        long double factor;
    };
    // The points cover the centre, two corners and a place between pixels. For the top left corner
    // at factor 2, the span goes from 3.84 to 1.92 and the centre from (-0.5, 0) to (-1.46, 0.6),
    // which leaves (-2.42, 1.2) in the corner.
    const Case cases[] = {
        {{320, 200}, 2}, {{0, 0}, 2}, {{640, 400}, 0.5L}, {{100.5L, 333.25L}, 1.41421356L}, {{17, 5}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.point.x));
        const ExploreView before = start_view();
        const ExploreView after = zoomed_about(before, picture, c.point, c.factor);
        expect_near(after.place.span, before.place.span / c.factor, 4);
        const PlanePoint was = plane_point(before, picture, c.point);
        const PlanePoint is = plane_point(after, picture, c.point);
        expect_near(is.re, was.re, 4);
        expect_near(is.im, was.im, 4);
    }
}

TEST(ExploreView, ZoomingOutStopsAtTheWidestSpan)
{
    ExploreView view = start_view();
    // Ten halvings without a stop would widen the span 1024 times, from 3.84 to about 3932. The
    // result must equal the bound exactly, also when zooming out is repeated there.
    for (int i = 0; i < 10; ++i)
        view = zoomed_about(view, picture, {0, 0}, 0.5L);
    EXPECT_EQ(view.place.span, widest_span);
}

TEST(ExploreView, PanningMovesTheCentreByShareOfThePicture)
{
    struct Case {
        long double right;
        long double up;
        long double re_moved;  // in spans across
        long double im_moved;  // in spans across; the picture is 400 / 640 as high
    };
    // An eighth of the picture upwards is an eighth of its own height: 0.125 * 400 / 640 =
    // 0.078125 spans, or 0.3 of the 2.4 shown. Positive up raises the imaginary part although
    // pixel rows count downwards.
    const Case cases[] = {
        {0.125L, 0, 0.125L, 0},
        {-0.125L, 0, -0.125L, 0},
        {0, 0.125L, 0, 0.125L * 400 / 640},
        {0, -0.125L, 0, -0.125L * 400 / 640},
    };
    for (const Case& c : cases) {
        const ExploreView before = start_view();
        const ExploreView after = panned(before, picture, c.right, c.up);
        expect_near(after.place.center.re, before.place.center.re + c.re_moved * before.place.span, 4);
        expect_near(after.place.center.im, before.place.center.im + c.im_moved * before.place.span, 4);
        // Exact, since a pan has no reason to touch the span; any drift would change the zoom a
        // little with each key press.
        EXPECT_EQ(after.place.span, before.place.span);
    }
}

TEST(ExploreView, ABoxBecomesTheSmallestViewThatHoldsIt)
{
    struct Case {
        const char* name;
        PicturePoint corner;
        PicturePoint other;
        long double span;  // in spans of the view before
    };
    // The larger share of the two axes decides. The wide box covers 320 / 640 across but only 40 /
    // 400 down, so it takes 0.5; the tall one covers 40 / 640 across and 200 / 400 down, which
    // also gives 0.5.
    const Case cases[] = {
        {"a wide box: its width", {100, 100}, {420, 140}, 0.5L},
        {"a tall box: its height", {100, 100}, {140, 300}, 200.0L / 400},
        {"corners either way round", {420, 140}, {100, 100}, 0.5L},
        {"the picture's own shape", {0, 0}, {640, 400}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExploreView before = start_view();
        const ExploreView after = boxed(before, picture, c.corner, c.other);
        expect_near(after.place.span, c.span * before.place.span, 4);
        const PlanePoint a = plane_point(before, picture, c.corner);
        const PlanePoint b = plane_point(before, picture, c.other);
        // The centre is the midpoint of the two corners, so their order must not matter.
        expect_near(after.place.center.re, (a.re + b.re) / 2, 4);
        expect_near(after.place.center.im, (a.im + b.im) / 2, 4);
    }
}

TEST(ExploreView, TheLimitHalvesAndDoublesWithinItsRange)
{
    struct Case {
        uint32_t limit;
        uint32_t halved;
        uint32_t doubled;
    };
    // Halving rounds down (3 gives 1) but never reaches 0, and doubling stays at the highest limit
    // once there.
    const Case cases[] = {
        {1, 1, 2}, {2, 1, 4}, {3, 1, 6}, {256, 128, 512}, {highest_free_max_iter / 2, highest_free_max_iter / 4,
                                                         highest_free_max_iter},
        {highest_free_max_iter, highest_free_max_iter / 2, highest_free_max_iter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(halved_limit(c.limit), c.halved) << c.limit;
        EXPECT_EQ(doubled_limit(c.limit), c.doubled) << c.limit;
    }
}

TEST(ExploreView, TheBandsStepUpAndDownWithinTheirRange)
{
    struct Case {
        uint16_t bands;
        uint16_t fewer;
        uint16_t more;
    };
    // The steps form a ladder rather than plain doubling: 15 stands where 16 would, and 255 where
    // 256 would. A count between two rungs, such as 20, goes to the next rung on the side asked
    // for, 15 or 32, and both ends hold.
    const Case cases[] = {{2, 2, 4}, {3, 2, 4}, {8, 4, 15}, {15, 8, 32}, {20, 15, 32}, {128, 64, 255}, {255, 128, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(fewer_bands(c.bands), c.fewer) << c.bands;
        EXPECT_EQ(more_bands(c.bands), c.more) << c.bands;
    }
}

// 16 ulps of the largest coordinate is the finest step a view may take.
TEST(ExploreView, AViewFinerThanExtendedPrecisionIsRefused)
{
    const long double ulp = std::ldexp(1.0L, -63);  // of values in [1, 2)
    struct Case {
        long double step;
        bool refused;
    };
    // One step size on either side of the 16 ulps; the boundary itself is left out, where rounding
    // could tip the result.
    for (const Case& c : {Case{17 * ulp, false}, Case{15 * ulp, true}}) {
        ExploreView view = start_view();
        // A centre of 1.5 with a tiny span keeps the largest coordinate in [1, 2), the range for
        // which ulp was computed.
        view.place.center.re = 1.5L;
        view.place.span = c.step * (picture.width - 1);
        EXPECT_EQ(view_fault(view, picture).empty(), !c.refused) << static_cast<double>(c.step / ulp);
    }
}

// Splitting at white space lets the test look at the command word by word, whatever spaces or line
// breaks separate the words.
std::vector<std::string> words_of(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Reads at long double precision; going through double would drop the last bits and the exact
// comparisons would fail.
long double parsed(const std::string& text)
{
    return std::strtold(text.c_str(), nullptr);
}

TEST(ExploreView, TheRenderCommandGivesBackEveryNumberExactly)
{
    // These values have no short decimal form, so a command printed with too few digits does not
    // read back as the same number.
    ExploreView deep = start_view();
    deep.place.center.re = -0.743643887037158704752191506114774L;
    deep.place.center.im = 0.131825904205311970493132056385139L;
    deep.place.span = 1.0L / 3 * 1e-13L;
    ExploreView julia = deep;
    // Near 0.8 neighbouring long doubles are about 5.4e-20 apart, so the added 1e-19 changes only
    // the last bits and would vanish in a double.
    julia.julia = PlanePoint{-0.8L + 1e-19L, 0.156L / 7};
    julia.scan = true;
    julia.colors = ColorScheme::logged;
    julia.max_iter = 4096;
    ExploreView coloured = deep;
    coloured.bands = 64;
    coloured.palette = 2;
    ExploreView classic = deep;  // korvane-render's own colours
    classic.bands = classic_bands;
    classic.palette = 0;
    struct Case {
        const char* name;
        ExploreView view;
        std::string flags;
    };
    // The band and palette flags appear only when the colours differ from korvane-render's own, so
    // the last case has neither. The star stands for the Julia constant, which is compared as a
    // number and not as text.
    const Case cases[] = {
        {"a Mandelbrot view, in the explorer's colours", deep, "--max-iter 256 --bands 255 --palette ocean --png a.png"},
        {"a Julia set, scanned, logged", julia,
         "--max-iter 4096 --julia * --scan --logged --bands 255 --palette ocean --png a.png"},
        {"64 bands of fire", coloured, "--max-iter 256 --bands 64 --palette fire --png a.png"},
        {"15 bands of vga", classic, "--max-iter 256 --png a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> words = words_of(render_command(c.view, picture, "a.png"));
        // Must stop the test here if words are missing, because the checks below index up to
        // words[6].
        ASSERT_GE(words.size(), 7u);
        EXPECT_EQ(words[0], "korvane-render");
        EXPECT_EQ(words[1], "--center");
        const size_t comma = words[2].find(',');
        EXPECT_EQ(parsed(words[2].substr(0, comma)), c.view.place.center.re);
        EXPECT_EQ(parsed(words[2].substr(comma + 1)), c.view.place.center.im);
        EXPECT_EQ(words[3], "--span");
        EXPECT_EQ(parsed(words[4]), c.view.place.span);
        EXPECT_EQ(words[5], "--size");
        EXPECT_EQ(words[6], "641x401");
        std::string rest;
        for (size_t i = 7; i < words.size(); ++i) {
            // The word after --julia is replaced by the star in rest, and its two parts are parsed
            // and compared exactly. The other words must match in text and order.
            const bool julia_value = i > 0 && words[i - 1] == "--julia";
            rest += (rest.empty() ? "" : " ") + (julia_value ? std::string("*") : words[i]);
            if (julia_value) {
                const size_t at = words[i].find(',');
                EXPECT_EQ(parsed(words[i].substr(0, at)), c.view.julia->re);
                EXPECT_EQ(parsed(words[i].substr(at + 1)), c.view.julia->im);
            }
        }
        EXPECT_EQ(rest, c.flags);
    }
}

}  // namespace
}  // namespace korvane
