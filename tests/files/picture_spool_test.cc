// The picture spool: pieces of rows kept in a file without a name read back as they were
// given, in any order and from several threads, and a piece it never had is refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "files/picture_spool.hh"

namespace korvane {
namespace {

struct SpoolCase {
    uint32_t width;
    uint32_t colours;
    std::vector<uint32_t> pieces;  // rows of each piece, from the top
};

class Spool : public ::testing::TestWithParam<SpoolCase> {};

TEST_P(Spool, GivesBackEachPieceAsItWasGivenFromAnyThreadInAnyOrder)
{
    const SpoolCase c = GetParam();
    const std::vector<Rgb> palette(c.colours);
    uint32_t height = 0;
    for (uint32_t rows : c.pieces)
        height += rows;
    const PngFormat format{{c.width, height}, palette, std::nullopt};
    std::vector<uint8_t> pixels(format.size.area());
    uint32_t seed = 7;
    for (uint8_t& pixel : pixels) {
        seed = seed * 1103515245 + 12345;
        // Roughly a quarter of the pixels take a scattered colour and the others colour 1, which
        // even the smallest palette here, of two, has.
        pixel = static_cast<uint8_t>((seed >> 16) % 4 == 0 ? (seed >> 8) % c.colours : 1);
    }

    PictureSpool spool(format);
    ASSERT_EQ(spool.open(::testing::TempDir()), "");
    std::vector<uint32_t> first_rows;
    // Each piece is compressed on its own, and its first row is the key that read() takes later:
    // pieces of 3, 1 and 4 rows begin at 0, 3 and 4.
    for (uint32_t row = 0; uint32_t rows : c.pieces) {
        const size_t first = size_t{row} * c.width;
        ASSERT_EQ(spool.add(compress_rows(format, std::span(pixels).subspan(first, size_t{rows} * c.width))), "");
        first_rows.push_back(row);
        row += rows;
    }

    // Each piece's rows as they come, and the order they came in.
    const auto read_piece = [&spool](uint32_t first_row, std::vector<uint8_t>& pixels, std::string& error) {
        uint32_t next = 0;
        error = spool.read(first_row, [&](uint32_t row, std::span<const uint8_t> row_pixels) {
            // Rows are numbered from 0 within the piece, not from the top of the picture, and have
            // to come in order.
            EXPECT_EQ(row, next++);
            pixels.insert(pixels.end(), row_pixels.begin(), row_pixels.end());
        });
    };
    std::vector<std::thread> readers;
    // Both vectors have their full size before a thread starts, and each thread writes only its
    // own element, so the results need no lock and do not move under a reader.
    std::vector<std::vector<uint8_t>> read(c.pieces.size());
    std::vector<std::string> errors(c.pieces.size());
    // Started from the last piece to the first, against the order they were added in. piece is
    // captured by value because the loop goes on changing it; the rest is shared by reference and
    // outlives the join.
    for (size_t piece = c.pieces.size(); piece-- > 0;)
        readers.emplace_back([&, piece] { read_piece(first_rows[piece], read[piece], errors[piece]); });
    for (std::thread& reader : readers)
        reader.join();
    for (size_t piece = 0; piece < c.pieces.size(); ++piece) {
        ASSERT_EQ(errors[piece], "") << "piece " << piece;
        const size_t first = size_t{first_rows[piece]} * c.width;
        const std::vector<uint8_t> expected(pixels.begin() + static_cast<std::ptrdiff_t>(first),
                                            pixels.begin() + static_cast<std::ptrdiff_t>(first + read[piece].size()));
        EXPECT_EQ(read[piece].size(), size_t{c.pieces[piece]} * c.width) << "piece " << piece;
        EXPECT_EQ(read[piece], expected) << "piece " << piece;
    }
    const auto no_row = [](uint32_t, std::span<const uint8_t>) { ADD_FAILURE() << "a row of no piece"; };
    // No SpoolCase may have a second piece that begins at row 1, so a first piece of one row has
    // to be the only one; for {1} this row is also the height.
    EXPECT_NE(spool.read(1, no_row), "") << "no piece begins at row 1";
    EXPECT_NE(spool.read(height, no_row), "") << "past the last piece";
}

INSTANTIATE_TEST_SUITE_P(Pieces, Spool,
                         ::testing::Values(SpoolCase{1, 2, {1}}, SpoolCase{7, 16, {3, 1, 4}}, SpoolCase{640, 16, {257, 256, 2}},
                                           SpoolCase{333, 32, {5, 5}}, SpoolCase{4001, 256, {64, 1}}, SpoolCase{20000, 256, {40}}),
                         [](const ::testing::TestParamInfo<SpoolCase>& info) {
                             // gtest wants these names unique and made of letters, digits and
                             // underscores: the second case is 7_wide_16_colours_3_pieces. Two
                             // cases alike in width, colours and number of pieces would clash.
                             return std::to_string(info.param.width) + "_wide_" + std::to_string(info.param.colours) +
                                    "_colours_" + std::to_string(info.param.pieces.size()) + "_pieces";
                         });

TEST(Spool, LeavesNoFileAndRefusesAFolderItCannotWriteIn)
{
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "picture_spool_test";
    std::filesystem::create_directories(folder);
    const std::vector<Rgb> palette(16);
    {
        PictureSpool spool(PngFormat{4, 1, palette, std::nullopt});
        ASSERT_EQ(spool.open(folder.string()), "");
        ASSERT_EQ(spool.add(compress_rows(PngFormat{4, 1, palette, std::nullopt}, std::vector<uint8_t>(4, 3))), "");
        // Looked at while the spool is open and holds a piece, when a file with a name would show.
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "the spool has a name";
    }
    PictureSpool nowhere(PngFormat{4, 1, palette, std::nullopt});
    EXPECT_NE(nowhere.open((folder / "missing").string()), "");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace korvane
