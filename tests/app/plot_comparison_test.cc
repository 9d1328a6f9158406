// The comparison of the two strategies: its figures are those of the two single runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "app/plot_comparison.hh"

namespace korvane {
namespace {

// The settings both runs of a case share. The strategy is not among them, since each case is
// rendered once as contour and once as scan.
struct ComparedPlot {
    int16_t plot;
    uint32_t max_iter;
    bool logged;
    bool ega;
};

class Comparing : public ::testing::TestWithParam<ComparedPlot> {};

TEST_P(Comparing, AddsUpTheTwoRuns)
{
    const ComparedPlot p = GetParam();
    // The two runs differ in the third argument alone, which selects the scan. One thread and no
    // cycle check on both sides leave the strategy as the only cause of a difference.
    const RenderedPlot contour = render_plot(RenderSettings{p.plot, p.max_iter, false, p.logged, p.ega, 1, false});
    const RenderedPlot scan = render_plot(RenderSettings{p.plot, p.max_iter, true, p.logged, p.ega, 1, false});
    const Comparison c = compare(contour, scan);

    EXPECT_EQ(c.contour.points_calculated, contour.plot->counters().points_calculated);
    EXPECT_EQ(c.contour.points_at_max_iter, contour.plot->counters().points_at_max_iter);
    EXPECT_EQ(c.contour.iterations, contour.plot->iterations());
    EXPECT_EQ(c.scan.points_calculated, scan.plot->counters().points_calculated);
    EXPECT_EQ(c.scan.iterations, scan.plot->iterations());
    // The scan evaluates every pixel, so its count must be the whole screen: 640 x 480 = 307200,
    // or 640 x 350 = 224000.
    EXPECT_EQ(c.scan.pixels_evaluated, c.screen_pixels());
    EXPECT_EQ(c.height, p.ega ? 350 : 480);

    // Both totals are counted again here, pixel by pixel from the rasters, so that compare is not
    // checked against itself.
    int32_t differing = 0;
    int32_t evaluated = 0;
    for (int row = 0; row < c.height; ++row)
        for (int column = 0; column < screen_width; ++column) {
            differing += contour.plot->raster().pixel(column, row) != scan.plot->raster().pixel(column, row);
            // The done map keeps one bit per pixel, eight pixels to a byte. With 80 bytes to a
            // row, row 2 and column 13 give byte 2 * 80 + 1 = 161 and bit_mask[5].
            const size_t byte = size_t(row) * bytes_per_row + size_t(column) / 8;
            // Comparing with 0 adds 1 for a set bit; without it the value of the mask would be
            // added.
            evaluated += (contour.plot->raster().done_map[byte] & bit_mask[column % 8]) != 0;
        }
    EXPECT_EQ(c.differing_pixels, differing);
    EXPECT_EQ(c.contour.pixels_evaluated, evaluated);
}

// Plot 34 lies wholly inside: the contour plot evaluates only its border and misses nothing.
INSTANTIATE_TEST_SUITE_P(Plots, Comparing,
                         ::testing::Values(ComparedPlot{0, 0, false, false}, ComparedPlot{13, 0, true, false},
                                           ComparedPlot{31, 0, false, false}, ComparedPlot{0, 64, false, true},
                                           ComparedPlot{34, 16, false, false}));

TEST(Comparing, PlotThatLiesInsideMissesNothing)
{
    const RenderedPlot contour = render_plot(RenderSettings{34, 16, false, false, false, 1, false});
    const RenderedPlot scan = render_plot(RenderSettings{34, 16, true, false, false, 1, false});
    const Comparison c = compare(contour, scan);
    // The border of 640 x 480 with each corner counted once: 2 * 640 + 2 * 478 = 2236.
    EXPECT_EQ(c.contour.points_calculated, 2236);
    EXPECT_EQ(c.differing_pixels, 0);
}

// --threads runs the complete scan on its threads; the classic contour plot runs on one.
TEST(ComparisonText, NamesEachColumnsThreadsAndWhatTheSpeedUpDivides)
{
    // Both runs are asked for 8 threads, so the 1 expected for the contour plot below shows that
    // the text gives the threads used, not those asked for.
    const RenderedPlot contour = render_plot(RenderSettings{34, 16, false, false, false, 8, false});
    const RenderedPlot scan = render_plot(RenderSettings{34, 16, true, false, false, 8, false});
    const Comparison c = compare(contour, scan);

    const std::string table = text_of(c);
    // The newlines hold the pattern to whole lines, while " +" leaves the column widths free to
    // change.
    EXPECT_TRUE(std::regex_search(table, std::regex("\n +contour plot +complete scan\n +1 thread +8 threads\n")))
        << table;
    EXPECT_TRUE(std::regex_search(table, std::regex("\nspeed-up +[0-9.]+x \\(scan s on 8 threads / contour s on 1 thread\\)\n")))
        << table;

    // The overload for a vector puts its column names on the first line, so only the text up to
    // the first newline is searched.
    const std::string rows = text_of(std::vector{c});
    const std::string heading = rows.substr(0, rows.find('\n'));
    for (const char* column : {"contour s (1 thread)", "scan s (8 threads)", "scan s / contour s"})
        EXPECT_NE(heading.find(column), std::string::npos) << column << " in " << heading;

    const Json json = Json::parse(json_line(json_of(c)));
    EXPECT_EQ(json["contour"]["threads"], 1) << json;
    EXPECT_EQ(json["scan"]["threads"], 8) << json;
}

TEST(DifferencePicture, DimsAgreementAndBrightensEveryWrongPixel)
{
    // Every pixel of plot 34 is inside and black; plot 0 has colours and black inside. Each
    // is taken as the other's truth.
    const RenderedPlot black = render_plot(RenderSettings{34, 1, true, false, false, 1, false});
    const RenderedPlot colours = render_plot(RenderSettings{0, 64, true, false, false, 1, false});
    // The second argument is the truth, the first the picture judged against it; swapping them
    // tests both kinds of error on the same pixels.
    const std::vector<uint8_t> too_black = difference_picture(black, colours);
    const std::vector<uint8_t> too_colourful = difference_picture(colours, black);
    ASSERT_EQ(too_black.size(), 640u * 480u);
    ASSERT_EQ(too_colourful.size(), 640u * 480u);
    const auto& truth = colours.plot->raster().pixels;
    int32_t coloured = 0;
    int32_t wrong = 0;
    for (size_t i = 0; i < too_black.size(); ++i) {
        if (truth[i] == 0) {
            wrong += too_black[i] != 0 || too_colourful[i] != 0;  // agreed black: dim black
        } else {
            ++coloured;
            // Indices 0 to 15 are agreement and 16 upwards are errors, 16 plus the true colour.
            // Where the truth is 5, the black picture gives 21; taken the other way round, the
            // true colour is 0 and gives 16.
            wrong += too_black[i] != 16 + truth[i];  // should be a colour: shown as that colour wrong
            wrong += too_colourful[i] != 16;         // should be black: shown as wrong black
        }
    }
    EXPECT_EQ(wrong, 0);
    // With no coloured pixel, or nothing but coloured ones, one branch of the loop would never
    // have been tested.
    ASSERT_GT(coloured, 0);
    ASSERT_LT(coloured, 640 * 480);
    EXPECT_EQ(compare(black, colours).differing_pixels, coloured);

    const auto& palette = diff_palette();
    // The added 1 turns "less than" into "at most": black, whose sum is 0 and cannot get darker,
    // still passes.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_LT(palette[i].red + palette[i].green + palette[i].blue,
                  default_palette[i].red + default_palette[i].green + default_palette[i].blue + 1);
}

TEST(DifferencePicture, WrongPixelsStandOutFromEveryDimmedOne)
{
    const auto& palette = diff_palette();
    const auto distance = [](const Rgb& a, const Rgb& b) {
        // The largest difference in any one channel: (10, 0, 0) and (200, 5, 0) are 190 apart. It
        // is 0 only when all three channels agree.
        return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
    };
    // Starting j after i takes each pair once and never compares an entry with itself.
    for (size_t i = 0; i < palette.size(); ++i)
        for (size_t j = i + 1; j < palette.size(); ++j)
            EXPECT_GT(distance(palette[i], palette[j]), 0) << "entries " << i << " and " << j << " are alike";
    // Entries from 16 on mark errors, so this includes wrong black: entry 16 must differ from
    // dimmed black by at least 128 in some channel, or a missed black pixel would look like
    // agreement.
    for (size_t wrong = 16; wrong < palette.size(); ++wrong)
        for (size_t dimmed = 0; dimmed < 16; ++dimmed)
            EXPECT_GE(distance(palette[wrong], palette[dimmed]), 128)
                << "wrong entry " << wrong << " is near dimmed entry " << dimmed;
}

}  // namespace
}  // namespace korvane
