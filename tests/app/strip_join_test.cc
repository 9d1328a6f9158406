// The join for any palette, of strips of any height: the joined picture is the strips' rows in
// order, its palette theirs.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/strip_join.hh"
#include "files/pending_file.hh"
#include "files/png_writer.hh"
#include "files/strip_note.hh"
#include "strategies/free_render.hh"
#include "support/png_reader.hh"

namespace korvane {
namespace {

// The rows [first, end) of a picture of width x height in these colours, as --rows writes them.
void write_strip(const std::string& path, std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                RowRange rows, std::span<const Rgb> palette)
{
    // The height is the strip's own, so each strip is a complete PNG that can be read by itself.
    // The whole picture's height is found only in the note.
    const PngFormat format{{width, rows.end - rows.first}, palette, std::nullopt};
    // The whole picture's size and the strip's place in it. The last two values are the same for
    // every strip of a picture.
    const PictureStrip strip{width, height, rows.first, rows.end, "limit 64\n", 1};
    const std::vector<PngText> notes = {{std::string(strip_note_key), strip_note(strip, palette)}};
    PendingFile file;
    // An ASSERT that fails here returns from this helper only, not from the test that called it.
    // commit() comes last, so it is not reached after an earlier step has failed.
    ASSERT_EQ(file.open(path), "");
    PngWriter png(format, file);
    ASSERT_EQ(png.begin(notes), "");
    // The rows become an offset and a length in pixels: rows 199 to 200 of a picture 301 wide
    // start at 199 * 301 = 59899 and take 301. Widening to size_t first keeps the products out of
    // 32-bit arithmetic.
    ASSERT_EQ(png.add(compress_rows(format, pixels.subspan(size_t{rows.first} * width,
                                                           size_t{rows.end - rows.first} * width))),
              "");
    ASSERT_EQ(png.finish(), "");
    ASSERT_EQ(file.commit(), "");
}

TEST(StripJoin, AnyPaletteAndAnyCutsGiveThePictureBack)
{
    struct Case {
        uint32_t width, height;
        size_t colours;
        // Row boundaries from 0 to the height, in rising order. Each neighbouring pair is one
        // strip, so {0, 199, 200} gives a strip of 199 rows and one of a single row.
        std::vector<uint32_t> cuts;
    };
    // The palettes lie around the sizes where a PNG's index needs more bits: 2 colours fit 1 bit,
    // 16 fit 4, and 17 and 256 need 8. Each case but the first mixes strips of very different
    // heights, with a single row among them.
    const Case cases[] = {
        {5, 3, 2, {0, 1, 2, 3}},
        {301, 200, 16, {0, 199, 200}},
        {300, 600, 17, {0, 257, 258, 600}},
        {64, 1000, 256, {0, 100, 500, 999, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.colours << " colours");
        std::vector<Rgb> palette;
        // Red is the index itself, so no two entries are alike even where green wraps: entry 100
        // has green 300 - 256 = 44.
        for (size_t i = 0; i < c.colours; ++i)
            palette.push_back(Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), 9});
        std::vector<uint8_t> pixels(size_t{c.width} * c.height);
        // The remainder keeps each index inside the palette, whatever its size.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 7 / 5 + i / c.width) % c.colours);
        std::vector<std::string> parts;
        for (size_t i = 0; i + 1 < c.cuts.size(); ++i) {
            // Each case uses the same file names again, so writing a strip has to replace the one
            // left by the case before.
            parts.push_back(::testing::TempDir() + "/strip" + std::to_string(i) + ".png");
            write_strip(parts.back(), pixels, c.width, c.height, RowRange{c.cuts[i], c.cuts[i + 1]}, palette);
        }
        const std::string out = ::testing::TempDir() + "/joined.png";
        const JoinOutcome joined = join_strips(out, parts);
        ASSERT_EQ(joined.error, "");
        EXPECT_EQ(joined.status, 0);
        const testing::ReadPng read = testing::read_png_file(out);
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_EQ(read.palette.size(), c.colours);
        EXPECT_EQ(read.pixels, pixels);
        EXPECT_TRUE(std::none_of(read.chunks.begin(), read.chunks.end(),
                                 [](const testing::ReadPng::Chunk& chunk) { return chunk.type == "tEXt"; }))
            << "the whole picture is no strip";
    }
}

}  // namespace
}  // namespace korvane
