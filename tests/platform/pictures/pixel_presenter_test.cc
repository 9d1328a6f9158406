#include "platform/pictures/pixel_presenter.hh"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

// The area of a picture from a cell, the cells it covers counted from its pixels.
ScreenArea at_cell(int column, int row, PixelSize picture, PixelSize cell)
{
    return {column, row, cells_covering(picture.width, cell.width), cells_covering(picture.height, cell.height), picture,
            cell};
}

TEST(PixelPresenter, PlacesTheLargestFourByThreePictureAboveTheLastRow)
{
    struct Case {
        const char* what;
        WindowSize window;
        PixelSize limit;
        uint32_t height_step;
        ScreenArea area;
    };
    const Case cases[] = {
        // 6 x 13 cells, the window's pixels with a border: 480 x 299 above the last row.
        {"sixel, 80 x 24", {80, 24, 484, 316}, {}, 6, at_cell(7, 0, {392, 294}, {6, 13})},
        {"kitty, 80 x 24", {80, 24, 484, 316}, {}, 1, at_cell(7, 0, {396, 297}, {6, 13})},
        // 600 x 507 holds 600 x 450, which leaves 57 pixels, two rows, above and below.
        {"sixel, 100 x 40", {100, 40, 600, 520}, {}, 6, at_cell(0, 2, {600, 450}, {6, 13})},
        {"the terminal's largest image", {300, 80, 3000, 1600}, {1000, 1000}, 6,
         at_cell(100, 20, {1000, 750}, {10, 20})},
        {"unknown pixels", {80, 24, 0, 0}, {}, 6, {}},
        {"one row", {80, 1, 640, 16}, {}, 1, {}},
        {"smaller than 64 x 48", {10, 4, 60, 64}, {}, 1, {}},
    };
    for (const Case& c : cases) {
        const ScreenArea area = PixelPresenter::layout_for(c.window, c.limit, c.height_step);
        EXPECT_EQ(area, c.area) << c.what << ": " << area.picture.width << "x" << area.picture.height << " at "
                                << area.column << "," << area.row;
    }
}

// Records what it is given to encode.
class RecordingEncoder final : public ImageEncoder {
public:
    RecordingEncoder(std::vector<std::vector<uint8_t>>& images, uint32_t height_step)
        : m_images(images), m_height_step(height_step)
    {
    }
    void encode(const IndexedImage& picture, std::string& out) override
    {
        m_images.emplace_back(picture.pixels.begin(), picture.pixels.end());
        out += "<image " + std::to_string(picture.size.width) + "x" + std::to_string(picture.size.height) + ">";
    }
    void encode_part(const IndexedImage& part, uint32_t x, uint32_t y, std::string& out) override
    {
        m_images.emplace_back(part.pixels.begin(), part.pixels.end());
        out += "<part " + std::to_string(part.size.width) + "x" + std::to_string(part.size.height) + " at " + std::to_string(x) +
               "," + std::to_string(y) + ">";
    }
    uint32_t height_step() const override { return m_height_step; }

private:
    std::vector<std::vector<uint8_t>>& m_images;
    uint32_t m_height_step;
};

// The whole window but the last free rows, at the window's own pixels: within the terminal's
// largest image, a whole number of steps high.
TEST(PixelPresenter, AFillingAreaTakesTheWindowsPixelsAboveItsFreeRows)
{
    struct Case {
        const char* what;
        WindowSize window;
        PixelSize limit;
        int height_step;
        int free_rows;
        ScreenArea area;
    };
    const Case cases[] = {
        {"kitty, one row free", {100, 40, 1000, 800}, {}, 1, 1, at_cell(0, 0, {1000, 780}, {10, 20})},
        {"sixel, whole steps", {100, 40, 1000, 800}, {}, 6, 1, at_cell(0, 0, {1000, 780}, {10, 20})},
        {"sixel, two rows free", {100, 40, 1000, 800}, {}, 6, 2, at_cell(0, 0, {1000, 756}, {10, 20})},
        {"the last row stays free", {100, 40, 1000, 800}, {}, 1, 0, at_cell(0, 0, {1000, 780}, {10, 20})},
        {"the terminal's largest image", {100, 40, 1000, 800}, {800, 480}, 6, 1, at_cell(0, 0, {800, 480}, {10, 20})},
        {"unknown pixels", {100, 40, 0, 0}, {}, 1, 1, {}},
        {"too small", {6, 4, 60, 64}, {}, 1, 1, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<uint8_t>> images;
        const PixelPresenter presenter(std::make_unique<RecordingEncoder>(images, c.height_step), c.limit);
        const ScreenArea area = presenter.filling_area(c.window, c.free_rows);
        EXPECT_EQ(area, c.area) << c.what << ": " << area.picture.width << "x" << area.picture.height;
    }
}

class Frames : public ::testing::Test {
protected:
    IndexedImage picture() const { return {640, 480, pixels}; }

    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t{640} * 480, 3);
    std::vector<std::vector<uint8_t>> images;
    PixelPresenter presenter{std::make_unique<RecordingEncoder>(images, 1), {}};
    PixelPresenter band_presenter{std::make_unique<RecordingEncoder>(images, 6), {}};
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

// Raster pixel 12345 is column 185 of row 19: on the screen columns 370, 371 of rows 38, 39,
// in the cells of columns 368..375 and rows 32..47, of which rows 32..39 are sent.
TEST_F(Frames, SendsOnlyTheCellsThatChanged)
{
    EXPECT_EQ(presenter.frame(picture(), window), "\033[3;1H<image 1280x960>");
    EXPECT_EQ(presenter.frame(picture(), window), "");
    pixels[12345] = 14;
    EXPECT_EQ(presenter.frame(picture(), window), "\033[5;47H<part 8x8 at 368,32>");
    ASSERT_EQ(images.back().size(), size_t{8} * 8);
    EXPECT_EQ(images.back()[6 * 8 + 2], 14) << "row 38, column 370";
    EXPECT_EQ(images.back()[6 * 8 + 1], 3) << "column 369";
    presenter.screen_cleared();
    EXPECT_EQ(presenter.frame(picture(), window), "\033[3;1H<image 1280x960>") << "a cleared screen is drawn again";
    EXPECT_EQ(presenter.frame(picture(), {100, 40, 800, 640}), "\033[1;1H<image 800x600>") << "a new window too";
    EXPECT_EQ(images.size(), 4u);
}

// The same pixels in other colours: every one of them is drawn again.
TEST_F(Frames, OtherColoursForTheSamePixelsDrawItAllAgain)
{
    std::vector<Rgb> palette(default_palette.begin(), default_palette.end());
    EXPECT_EQ(presenter.frame(picture(), window), "\033[3;1H<image 1280x960>");
    palette[3] = Rgb{1, 2, 3};
    EXPECT_EQ(presenter.frame({640, 480, pixels, palette}, window), "\033[3;1H<image 1280x960>");
    EXPECT_EQ(presenter.frame({640, 480, pixels, palette}, window), "");
}

TEST_F(Frames, PartsStartOnACellAndEndOnAWholeStepOfTheFormat)
{
    band_presenter.frame(picture(), window);
    // Raster row 100 is rows 200 and 201 on the screen. Bands start at multiples of 48 pixels,
    // where cells of 16 and sixels of 6 meet, and end with a whole sixel: rows 192..203.
    pixels[100 * 640 + 7] = 12;
    EXPECT_EQ(band_presenter.frame(picture(), window), "\033[15;2H<part 8x12 at 8,192>");
    ASSERT_EQ(images.back().size(), size_t{8} * 12);
    EXPECT_EQ(images.back()[size_t{8 * 8 + 6}], 12) << "row 200, column 14";
    EXPECT_EQ(images.back()[size_t{7 * 8 + 6}], 3) << "row 199";

    // Rows 100 and 479 at once: two parts, the second in the last band, rows 912..959.
    pixels[100 * 640 + 7] = 5;
    pixels[479 * 640] = 5;
    EXPECT_EQ(band_presenter.frame(picture(), window), "\033[15;2H<part 8x12 at 8,192>\033[60;1H<part 8x48 at 0,912>");

    // A whole band of rows, all across, and the band under it: one part.
    std::fill(pixels.begin() + 24 * 640, pixels.begin() + 72 * 640, 9);
    EXPECT_EQ(band_presenter.frame(picture(), window), "\033[6;1H<part 1280x96 at 0,48>");

    EXPECT_EQ(band_presenter.frame(picture(), window), "");
    band_presenter.screen_cleared();
    EXPECT_EQ(band_presenter.frame(picture(), window), "\033[3;1H<image 1280x960>");
}

// Drawn where the area says, without scaling where the picture has the area's size.
TEST_F(Frames, APictureOfTheAreasSizeIsDrawnAsItIs)
{
    const ScreenArea area = band_presenter.filling_area(window, 1);
    ASSERT_EQ(area.picture, (PixelSize{1280, 1020}));
    std::vector<uint8_t> traced(size_t{1280} * 1020);
    for (size_t i = 0; i < traced.size(); ++i)
        traced[i] = static_cast<uint8_t>(i % 13);
    EXPECT_EQ(band_presenter.frame_in({1280, 1020, traced}, area), "\033[1;1H<image 1280x1020>");
    EXPECT_EQ(images.back(), traced);
    traced[1019 * 1280 + 1279] = 15;
    EXPECT_EQ(band_presenter.frame_in({1280, 1020, traced}, area), "\033[64;160H<part 8x12 at 1272,1008>");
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
