#include "explore/view_preview.hh"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

constexpr PixelSize size{9, 7};

// Each pixel its own colour, column x and row y as 16 x (y % 8) + x... within the palette's 16.
std::vector<uint8_t> numbered()
{
    std::vector<uint8_t> picture(size_t{size.width} * size.height);
    for (uint32_t y = 0; y < size.height; ++y)
        for (uint32_t x = 0; x < size.width; ++x)
            picture[y * size.width + x] = static_cast<uint8_t>((x + 3 * y) % 16);
    return picture;
}

ExploreView centred()
{
    ExploreView view;
    view.place.span = 8;  // a step of 1 on the plane
    return view;
}

TEST(ViewPreview, TheOldPictureMovesAndScalesWithTheView)
{
    const std::vector<uint8_t> old = numbered();
    const auto at = [&](uint32_t x, uint32_t y) { return old[y * size.width + x]; };
    const ExploreView before = centred();
    struct Case {
        const char* name;
        ExploreView view;
        std::vector<std::pair<uint32_t, uint32_t>> checks;   // new pixels...
        std::vector<std::pair<uint32_t, uint32_t>> sources;  // ...and the old pixels they take, or off
    };
    ExploreView right = before;
    right.place.center.re += 2;  // two pixels right
    ExploreView zoomed = before;
    zoomed.place.span = 4;  // a step of 1/2: pixel 4 stays, pixel 6 takes old pixel 5
    ExploreView limit = before;
    limit.max_iter = 1000;
    const Case cases[] = {
        {"the same view", before, {{0, 0}, {8, 6}}, {{0, 0}, {8, 6}}},
        {"another limit: the same place", limit, {{3, 2}}, {{3, 2}}},
        {"moved right by two pixels", right, {{0, 3}, {6, 3}}, {{2, 3}, {8, 3}}},
        {"zoomed in about the centre", zoomed, {{4, 3}, {6, 5}, {0, 1}}, {{4, 3}, {5, 4}, {2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> preview = view_preview(old, before, size, c.view, size);
        for (size_t i = 0; i < c.checks.size(); ++i) {
            const auto [x, y] = c.checks[i];
            EXPECT_EQ(preview[y * size.width + x], at(c.sources[i].first, c.sources[i].second)) << x << "," << y;
        }
    }
    // Moved right, the last two columns have nothing under them.
    const std::vector<uint8_t> moved = view_preview(old, before, size, right, size);
    EXPECT_EQ(moved[3 * size.width + 7], 0);
    EXPECT_EQ(moved[3 * size.width + 8], 0);
}

TEST(ViewPreview, AnotherPlaneOrSizeStartsBlackOrScaled)
{
    const std::vector<uint8_t> old = numbered();
    ExploreView julia = centred();
    julia.julia = PlanePoint{};
    EXPECT_EQ(view_preview(old, centred(), size, julia, size), std::vector<uint8_t>(old.size(), 0));
    ExploreView other_c = julia;
    other_c.julia->re = 0.25L;
    EXPECT_EQ(view_preview(old, julia, size, other_c, size), std::vector<uint8_t>(old.size(), 0));

    // Twice the size, the same span: each old pixel is under about two new ones across.
    const PixelSize larger{17, 13};
    const std::vector<uint8_t> scaled = view_preview(old, centred(), size, centred(), larger);
    EXPECT_EQ(scaled[0], old[0]);
    EXPECT_EQ(scaled[6 * 17 + 8], old[3 * 9 + 4]);
    EXPECT_EQ(scaled[12 * 17 + 16], old[6 * 9 + 8]);
}

// Fewer bands: every old colour is one of the new palette's, taken round the new bands.
TEST(ViewPreview, FewerBandsTakeTheOldColoursRoundThem)
{
    ExploreView many = centred();
    many.bands = 255;
    ExploreView few = many;
    few.bands = 4;
    const std::vector<uint8_t> old{0, 1, 4, 5, 8, 9, 200, 255, 0};
    const PixelSize three{3, 3};
    EXPECT_EQ(view_preview(old, many, three, few, three), (std::vector<uint8_t>{0, 1, 4, 1, 4, 1, 4, 3, 0}));
    EXPECT_EQ(view_preview(old, few, three, many, three), old);
}

TEST(DifferenceOverlay, DifferencesInWhiteTheRestDarker)
{
    const std::vector<uint8_t> picture{0, 7, 9, 15, 4, 15};
    const std::vector<uint8_t> other{0, 7, 9, 15, 5, 14};
    const Difference difference = difference_overlay(picture, other);
    EXPECT_EQ(difference.pixels, 2u);
    EXPECT_EQ(difference.picture, (std::vector<uint8_t>{0, 8, 1, 7, 15, 15}));
}

}  // namespace
}  // namespace korvane
