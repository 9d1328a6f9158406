#include "platform/pictures/symbol_presenter.hh"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Cells of 8 x 8 pixels for the library to match its symbols on.
ScreenArea cells(int column, int row, int columns, int rows)
{
    return {column, row, columns, rows, {pixels_of_cells(columns, 8), pixels_of_cells(rows, 8)}, {8, 8}};
}

// And the row below it, where the window has one to spare.
TEST(SymbolPresenter, PlacesTheLargestFourByThreePictureInTheMiddle)
{
    struct Case {
        WindowSize window;
        ScreenArea area;
        std::optional<int> spare_row;
    };
    const Case cases[] = {
        // Cells taken as 8 x 16 pixels where the terminal does not say.
        {{80, 24, 0, 0}, cells(8, 0, 64, 24), std::nullopt},  // 640 x 384 holds 512 x 384
        {{100, 40, 0, 0}, cells(0, 1, 100, 37), 38},          // 800 x 640 holds 800 x 600
        {{80, 25, 0, 0}, cells(7, 0, 66, 24), 24},            // one row to spare: the last
        // The terminal's own pixels: 8 x 20 cells; 1600 x 1000 holds 1332 x 999.
        {{200, 50, 1600, 1000}, cells(17, 0, 166, 49), 49},
        {{10, 2, 0, 0}, {}, std::nullopt},  // too small for any picture
    };
    const SymbolPresenter presenter(SymbolPresenter::Colors::ansi16);
    for (const Case& c : cases) {
        EXPECT_EQ(SymbolPresenter::layout_for(c.window), c.area) << c.window.columns << "x" << c.window.rows;
        EXPECT_EQ(presenter.spare_row_below(c.window), c.spare_row) << c.window.columns << "x" << c.window.rows;
    }
}

class Frames : public ::testing::Test {
protected:
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t{640} * 480, 9);
    IndexedImage picture() const { return {640, 480, pixels}; }

    static std::vector<std::string> cursor_moves(const std::string& bytes)
    {
        static const std::regex move("\033\\[[0-9]+;[0-9]+H");
        std::vector<std::string> moves;
        for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), move); it != std::sregex_iterator(); ++it)
            moves.push_back(it->str());
        return moves;
    }

    // The numbers of every SGR sequence in the bytes.
    static std::set<int> sgr_parameters(const std::string& bytes)
    {
        static const std::regex sgr("\033\\[([0-9;]*)m");
        std::set<int> parameters;
        for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr); it != std::sregex_iterator(); ++it) {
            const std::string list = (*it)[1];
            size_t start = 0;
            while (start <= list.size()) {
                const size_t end = std::min(list.find(';', start), list.size());
                if (end > start)
                    parameters.insert(std::stoi(list.substr(start, end - start)));
                start = end + 1;
            }
        }
        return parameters;
    }

    // Whether every full block in the bytes is drawn on the default background, following
    // the SGR codes as a terminal does.
    static bool full_blocks_on_the_default_background(const std::string& bytes)
    {
        static const std::regex code("\033\\[([0-9;]*)m|\u2588");
        bool background_set = false;
        for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), code); it != std::sregex_iterator(); ++it) {
            if (it->str() == "\u2588") {
                if (background_set)
                    return false;
                continue;
            }
            for (const int parameter : sgr_parameters(it->str()))
                background_set = parameter != 0 && (background_set || (parameter >= 40 && parameter < 50) || parameter >= 100);
        }
        return true;
    }

    SymbolPresenter presenter{SymbolPresenter::Colors::ansi16};
    const WindowSize window{80, 24, 0, 0};  // the picture: 64 x 24 cells from column 8
};

TEST_F(Frames, DrawsOnlyTheRowsThatChanged)
{
    const std::vector<std::string> first = cursor_moves(presenter.frame(picture(), window));
    ASSERT_EQ(first.size(), 24u);
    EXPECT_EQ(first.front(), "\033[1;9H");
    EXPECT_EQ(first.back(), "\033[24;9H");

    EXPECT_EQ(presenter.frame(picture(), window), "") << "nothing changed";

    // Cell row 5 shows raster rows 101..118; its neighbours end at 98 and start at 121.
    std::fill(pixels.begin() + 100 * 640, pixels.begin() + 120 * 640, 14);
    EXPECT_EQ(cursor_moves(presenter.frame(picture(), window)), std::vector<std::string>{"\033[6;9H"});

    presenter.screen_cleared();
    EXPECT_EQ(cursor_moves(presenter.frame(picture(), window)).size(), 24u);

    const WindowSize wider{100, 40, 0, 0};
    EXPECT_EQ(cursor_moves(presenter.frame(picture(), wider)).size(), 37u) << "a new window is drawn whole";
}

// After a stop the screen comes back empty: the picture last drawn is drawn whole again, also
// where text over it had cleared it, but only in the area it was drawn in.
TEST_F(Frames, RedrawsTheLastPictureWholeInItsArea)
{
    const ScreenArea area = SymbolPresenter::layout_for(window);
    presenter.frame_in(picture(), area);
    std::fill(pixels.begin(), pixels.begin() + 100 * 640, 14);
    presenter.frame_in(picture(), area);
    presenter.screen_cleared();

    const std::string again = presenter.redraw(area);
    EXPECT_EQ(presenter.frame_in(picture(), area), "") << "the picture is on the screen again";
    presenter.screen_cleared();
    EXPECT_EQ(again, presenter.frame_in(picture(), area)) << "all of it";
    EXPECT_EQ(presenter.redraw(cells(0, 0, 10, 10)), "") << "nothing was drawn there";
}

// Four pixels across a cell and as many down as keep them square: 8 x 16 cells where the
// terminal does not say.
TEST(SymbolPresenter, AFillingAreaTracesAFewPixelsACellWithSquarePixels)
{
    struct Case {
        WindowSize window;
        int free_rows;
        ScreenArea area;
    };
    const Case cases[] = {
        {{100, 40, 0, 0}, 1, {0, 0, 100, 39, {400, 312}, {4, 8}}},
        {{100, 40, 1000, 800}, 2, {0, 0, 100, 38, {400, 304}, {4, 8}}},
        {{100, 40, 1000, 1000}, 1, {0, 0, 100, 39, {400, 390}, {4, 10}}},
        {{100, 40, 800, 400}, 1, {0, 0, 100, 39, {400, 195}, {4, 5}}},
        {{7, 40, 0, 0}, 1, {}},
        {{100, 3, 0, 0}, 1, {}},
    };
    const SymbolPresenter presenter(SymbolPresenter::Colors::ansi16);
    for (const Case& c : cases)
        EXPECT_EQ(presenter.filling_area(c.window, c.free_rows), c.area) << c.window.columns << "x" << c.window.rows;
}

// A change in a few cells draws those cells again, and no others.
TEST_F(Frames, DrawsOnlyTheCellsThatChanged)
{
    const ScreenArea area = presenter.filling_area(window, 1);  // 80 x 23 cells of 4 x 8 pixels
    std::vector<uint8_t> traced(size_t{320} * 184, 2);
    EXPECT_EQ(cursor_moves(presenter.frame_in({320, 184, traced}, area)).size(), 23u);
    // Pixels 41..50 of rows 17..20: cells 10..12 of cell row 2.
    for (size_t y = 17; y <= 20; ++y)
        std::fill_n(traced.begin() + static_cast<ptrdiff_t>(y * 320 + 41), 10, 12);
    const std::string changed = presenter.frame_in({320, 184, traced}, area);
    EXPECT_EQ(cursor_moves(changed), std::vector<std::string>{"\033[3;11H"});
    EXPECT_EQ(changed.find("\033[3;11H"), 0u);
    EXPECT_EQ(presenter.frame_in({320, 184, traced}, area), "");
}

// The terminal keeps a cell's background with it: a full block drawn after a cell of two
// colours would keep that cell's background, and look otherwise when its row is drawn from it.
TEST_F(Frames, DrawsFullBlocksOnTheDefaultBackground)
{
    for (size_t y = 0; y < 480; ++y)
        for (size_t x = 0; x < 640; ++x)
            pixels[y * 640 + x] = (x / 35 + y / 25) % 3 == 0 ? 14 : 1;  // across cells
    EXPECT_TRUE(full_blocks_on_the_default_background(presenter.frame(picture(), window)));
}

TEST_F(Frames, ShowsTheSixteenColoursAsTheirAnsiColours)
{
    // VGA numbers blue, green, red as bits 0, 1, 2; ANSI numbers red, green, blue.
    const int ansi_of_vga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (uint8_t color = 0; color < 16; ++color) {
        std::fill(pixels.begin(), pixels.end(), color);
        presenter.screen_cleared();
        std::set<int> used = sgr_parameters(presenter.frame(picture(), window));
        used.erase(0);  // the reset at the ends of the rows
        const int ansi = ansi_of_vga[color];
        const int foreground = ansi < 8 ? 30 + ansi : 90 + ansi - 8;
        const int background = ansi < 8 ? 40 + ansi : 100 + ansi - 8;
        // A one-colour picture is drawn in that colour alone, as full blocks or as empty cells.
        EXPECT_TRUE(used == std::set<int>{foreground} || used == std::set<int>{background})
            << "colour " << int(color) << ": " << ::testing::PrintToString(used);
    }
}

// A palette of its own: each index shows as its colour there, the nearest of the sixteen.
TEST_F(Frames, ShowsAnyPalettesColours)
{
    const std::vector<Rgb> palette{{0, 0, 0}, {0xFF, 0xFF, 0x55}, {0x00, 0x00, 0xAA}};
    for (const auto& [index, ansi] : {std::pair{1, 11}, {2, 4}}) {
        std::fill(pixels.begin(), pixels.end(), index);
        presenter.screen_cleared();
        std::set<int> used = sgr_parameters(presenter.frame({640, 480, pixels, palette}, window));
        used.erase(0);
        const int foreground = ansi < 8 ? 30 + ansi : 90 + ansi - 8;
        const int background = ansi < 8 ? 40 + ansi : 100 + ansi - 8;
        EXPECT_TRUE(used == std::set<int>{foreground} || used == std::set<int>{background})
            << "index " << index << ": " << ::testing::PrintToString(used);
    }
}

TEST_F(Frames, ShowsANoticeOnceInAWindowTooSmall)
{
    const WindowSize tiny{10, 2, 0, 0};
    const std::string notice = presenter.frame(picture(), tiny);
    EXPECT_NE(notice.find("Window too"), std::string::npos) << notice;
    EXPECT_EQ(presenter.frame(picture(), tiny), "");
    presenter.screen_cleared();
    EXPECT_EQ(presenter.frame(picture(), tiny), notice);
}

}  // namespace
}  // namespace korvane
