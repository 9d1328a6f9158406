/*
 * Checks that a picture traced at several times its final size is averaged down correctly when its
 * rows come in pieces that need not end where a block of pixels ends. Each case draws random
 * palette indices, encodes the pieces from last to first, then joins them in row order into a PNG
 * that is read back and compared with by_hand(). encode() may run in any order, while join() is
 * called from the top of the picture down, because the parts it returns go straight to the writer.
 * The heights of those parts must also match what piece_rows() works out from the row numbers
 * alone.
 */
#include "app/supersampler.hh"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <random>

#include "files/png_writer.hh"
#include "support/png_reader.hh"

namespace korvane {
namespace {

struct SplitCase {
    // The traced picture has factor times the width and factor times the height given here, which
    // are those of the finished picture.
    uint32_t factor;
    uint32_t width;
    uint32_t height;
    std::vector<uint32_t> pieces;  // traced rows a piece, the last repeated
};

// The averages worked out pixel by pixel.
std::vector<uint8_t> by_hand(const SplitCase& c, const std::vector<uint8_t>& traced, const std::vector<Rgb>& palette)
{
    std::vector<uint8_t> out;
    const uint32_t k = c.factor;
    for (uint32_t y = 0; y < c.height; ++y) {
        for (uint32_t x = 0; x < c.width; ++x) {
            uint32_t red = 0;
            uint32_t green = 0;
            uint32_t blue = 0;
            // Walks the k x k traced pixels behind one output pixel. With k = 2 and a width of 5,
            // output pixel (1, 1) at dx = 0 and dy = 1 reads traced row 3, column 2: index 3 * 10
            // + 2 = 32.
            for (uint32_t dy = 0; dy < k; ++dy) {
                for (uint32_t dx = 0; dx < k; ++dx) {
                    const Rgb color = palette[traced[size_t{y * k + dy} * c.width * k + x * k + dx]];
                    red += color.red;
                    green += color.green;
                    blue += color.blue;
                }
            }
            // Adding half the divisor rounds to the nearest, halves upwards: for k = 3 a sum of 13
            // gives 17 / 9 = 1 and a sum of 14 gives 18 / 9 = 2. The largest sum, 16 * 255 = 4080
            // for k = 4, gives 4088 / 16 = 255 and still fits a byte.
            for (const uint32_t sum : {red, green, blue})
                out.push_back(static_cast<uint8_t>((sum + k * k / 2) / (k * k)));
        }
    }
    return out;
}

// Pieces of every height, the rows an output row shares with the next split every way, and
// the pieces encoded out of order as the pool may: the picture is the average of every block,
// in the parts piece_rows tells.
TEST(Supersampler, PiecesOfAnyHeightAverageToEveryBlocksMean)
{
    // Pieces of one row are shorter than any block, while {3, 4, 3, {9}} has the whole picture in
    // one piece. {3, 7, 5, {1, 1, 5, 2}} cuts its 15 traced rows into 1, 1, 5, 2, 2, 2 and 2.
    // Heights of 257 are cut down to the 24 or 60 rows that there are.
    const SplitCase cases[] = {
        {2, 5, 4, {1}},       {2, 5, 4, {3}},  {3, 7, 5, {4}},    {3, 7, 5, {1, 1, 5, 2}}, {4, 3, 6, {257, 256}},
        {4, 9, 9, {5, 2, 1}}, {2, 1, 1, {2}},  {3, 4, 3, {9}},    {4, 2, 70, {33}},        {3, 65, 20, {257, 256}},
    };
    // The fixed seed gives the same palette and pixels in each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<Rgb> palette(65);
    for (Rgb& color : palette)
        color = Rgb{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.factor << "x of " << c.width << "x" << c.height << ", pieces of "
                                          << c.pieces.front());
        const uint32_t traced_width = c.width * c.factor;
        const uint32_t traced_height = c.height * c.factor;
        std::vector<uint8_t> traced(size_t{traced_width} * traced_height);
        for (uint8_t& index : traced)
            index = static_cast<uint8_t>(random() % palette.size());

        // The palette in the format stays empty, since an average need not be a colour of the
        // palette. The traced colours go to the supersampler instead, and the file is expected to
        // hold RGB.
        const PngFormat format{{c.width, c.height}, {}, std::nullopt, true};
        Supersampler supersampler(c.factor, format, palette);
        std::vector<std::pair<uint32_t, uint32_t>> pieces;  // first row, rows
        for (uint32_t row = 0, i = 0; row < traced_height; ++i) {
            const uint32_t rows = std::min(c.pieces[std::min<size_t>(i, c.pieces.size() - 1)], traced_height - row);
            pieces.emplace_back(row, rows);
            row += rows;
        }
        std::vector<CompressedRows> encoded(pieces.size());
        // The test in the condition comes before the decrement, so the unsigned index runs from
        // the last piece down to 0 without wrapping. Going backwards means that a piece is encoded
        // before the one above it, with which it may share an output row.
        for (size_t i = pieces.size(); i-- > 0;) {
            const auto [first, rows] = pieces[i];
            encoded[i] = supersampler.encode(std::span(traced).subspan(size_t{first} * traced_width,
                                                                      size_t{rows} * traced_width),
                                             first, rows);
        }

        MemoryOutput memory;
        PngWriter png(format, memory);
        ASSERT_EQ(png.begin(), "");
        std::vector<uint32_t> piece_rows;
        std::vector<uint32_t> foretold;  // as a join of the picture's strips would compress them
        for (size_t i = 0; i < pieces.size(); ++i) {
            // The order matters here: with a factor of 2 and pieces of one row, output row 0 needs
            // traced rows 0 and 1, so it is complete only when the second piece joins. The encoded
            // piece is moved in and not used again.
            for (const CompressedRows& part : supersampler.join(std::move(encoded[i]), pieces[i].first)) {
                piece_rows.push_back(static_cast<uint32_t>(part.rows));
                ASSERT_EQ(png.add(part), "");
            }
            // Every call gets the same vector, which is compared at the end with the parts of all
            // the pieces, so piece_rows() has to append and not start afresh.
            Supersampler::piece_rows(c.factor, pieces[i].first, pieces[i].first + pieces[i].second, foretold);
        }
        ASSERT_EQ(png.finish(), "");
        const testing::ReadPng read = testing::read_png(memory.bytes());
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.color_type, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(read.pixels, by_hand(c, traced, palette));
        EXPECT_EQ(piece_rows, foretold);
    }
}

}  // namespace
}  // namespace korvane
