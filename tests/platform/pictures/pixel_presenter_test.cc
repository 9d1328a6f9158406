#include "platform/pictures/pixel_presenter.hh"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

using Layout = PixelPresenter::Layout;

TEST(PixelPresenter, PlacesTheLargestFourByThreePictureAboveTheLastRow)
{
    struct Case {
        const char* what;
        WindowSize window;
        PixelSize limit;
        int height_step;
        Layout layout;
    };
    const Case cases[] = {
        // 6 x 13 cells, the window's pixels with a border: 480 x 299 above the last row.
        {"sixel, 80 x 24", {80, 24, 484, 316}, {}, 6, {{392, 294}, 7, 0, 13}},
        {"kitty, 80 x 24", {80, 24, 484, 316}, {}, 1, {{396, 297}, 7, 0, 13}},
        // 600 x 507 holds 600 x 450, which leaves 57 pixels, two rows, above and below.
        {"sixel, 100 x 40", {100, 40, 600, 520}, {}, 6, {{600, 450}, 0, 2, 13}},
        {"the terminal's largest image", {300, 80, 3000, 1600}, {1000, 1000}, 6, {{1000, 750}, 100, 20, 20}},
        {"unknown pixels", {80, 24, 0, 0}, {}, 6, {}},
        {"one row", {80, 1, 640, 16}, {}, 1, {}},
        {"smaller than 64 x 48", {10, 4, 60, 64}, {}, 1, {}},
    };
    for (const Case& c : cases) {
        const Layout layout = PixelPresenter::layout_for(c.window, c.limit, c.height_step);
        EXPECT_EQ(layout, c.layout) << c.what << ": " << layout.picture.width << "x" << layout.picture.height << " at "
                                    << layout.column << "," << layout.row;
    }
}

// Records what it is given to encode.
class RecordingEncoder final : public ImageEncoder {
public:
    RecordingEncoder(std::vector<std::vector<uint8_t>>& images, bool bands) : m_images(images), m_bands(bands) {}
    void encode(const IndexedImage& picture, std::string& out) override
    {
        m_images.emplace_back(picture.pixels.begin(), picture.pixels.end());
        out += "<image " + std::to_string(picture.width) + "x" + std::to_string(picture.height) + ">";
    }
    int height_step() const override { return m_bands ? 6 : 1; }
    bool draws_bands() const override { return m_bands; }

private:
    std::vector<std::vector<uint8_t>>& m_images;
    bool m_bands;
};

class Frames : public ::testing::Test {
protected:
    IndexedImage picture() const { return {640, 480, pixels}; }

    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t{640} * 480, 3);
    std::vector<std::vector<uint8_t>> images;
    PixelPresenter presenter{std::make_unique<RecordingEncoder>(images, false), {}};
    PixelPresenter band_presenter{std::make_unique<RecordingEncoder>(images, true), {}};
    // 8 x 16 cells, 1280 x 1024 above the last row: the picture doubled, from column 0, row 2.
    const WindowSize window{160, 65, 1280, 1040};
};

// An image takes every row of cells it reaches into; the row after it is free, down to the
// last row, which the picture always leaves.
TEST_F(Frames, LeavesTheRowBelowThePictureToSpare)
{
    struct Case {
        const char* what;
        WindowSize window;
        std::optional<int> spare_row;
    };
    const Case cases[] = {
        {"doubled, ending on a row's edge", window, 62},
        {"100 x 40: 450 pixels from row 2 take 35 rows", {100, 40, 600, 520}, 37},
        {"80 x 24: 294 pixels from row 0 take 23 rows", {80, 24, 484, 316}, 23},
        {"unknown pixels", {80, 24, 0, 0}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(band_presenter.spare_row_below(c.window), c.spare_row) << c.what;
}

TEST_F(Frames, SendsThePictureOnlyWhenItChanged)
{
    EXPECT_EQ(presenter.frame(picture(), window), "\033[3;1H<image 1280x960>");
    EXPECT_EQ(presenter.frame(picture(), window), "");
    pixels[12345] = 14;
    EXPECT_EQ(presenter.frame(picture(), window), "\033[3;1H<image 1280x960>");
    presenter.screen_cleared();
    EXPECT_EQ(presenter.frame(picture(), window), "\033[3;1H<image 1280x960>") << "a cleared screen is drawn again";
    EXPECT_EQ(presenter.frame(picture(), {100, 40, 800, 640}), "\033[1;1H<image 800x600>") << "a new window too";
    EXPECT_EQ(images.size(), 4u);
}

TEST_F(Frames, SendsOnlyTheBandThatChangedWhereTheFormatAllows)
{
    band_presenter.frame(picture(), window);
    // Raster row 100 is rows 200 and 201 on the screen. Bands start at multiples of 48 pixels,
    // where cells of 16 and sixels of 6 meet, and end with a whole sixel: rows 192..203.
    pixels[100 * 640 + 7] = 12;
    EXPECT_EQ(band_presenter.frame(picture(), window), "\033[15;1H<image 1280x12>");
    ASSERT_EQ(images.back().size(), size_t{1280} * 12);
    EXPECT_EQ(images.back()[size_t{8 * 1280 + 14}], 12) << "row 200, column 14";
    EXPECT_EQ(images.back()[size_t{7 * 1280 + 14}], 3) << "row 199";

    // Rows 100 and 479 at once: one band from row 192 to the bottom.
    pixels[100 * 640 + 7] = 5;
    pixels[479 * 640] = 5;
    EXPECT_EQ(band_presenter.frame(picture(), window), "\033[15;1H<image 1280x768>");

    EXPECT_EQ(band_presenter.frame(picture(), window), "");
    band_presenter.screen_cleared();
    EXPECT_EQ(band_presenter.frame(picture(), window), "\033[3;1H<image 1280x960>");
}

TEST_F(Frames, ScalesByNearestNeighbour)
{
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 7919) % 16);
    presenter.frame(picture(), window);
    ASSERT_EQ(images.size(), 1u);
    const std::vector<uint8_t>& doubled = images[0];
    ASSERT_EQ(doubled.size(), size_t{1280} * 960);
    for (size_t y = 0; y < 960; ++y)
        for (size_t x = 0; x < 1280; ++x)
            ASSERT_EQ(doubled[y * 1280 + x], pixels[(y / 2) * 640 + x / 2]) << x << "," << y;
}

TEST_F(Frames, ShowsANoticeOnceInAWindowTooSmall)
{
    const WindowSize tiny{40, 3, 320, 48};
    const std::string notice = presenter.frame(picture(), tiny);
    EXPECT_NE(notice.find("Window too small"), std::string::npos) << notice;
    EXPECT_EQ(presenter.frame(picture(), tiny), "");
    EXPECT_TRUE(images.empty());
}

}  // namespace
}  // namespace korvane
