// The streamed PNG writer: pieces of rows compressed apart and joined in order read back as the
// picture, exactly as the picture encoded whole.

#include <gtest/gtest.h>
#include <png.h>

#include <thread>

#include "files/png_encoder.hh"
#include "files/png_writer.hh"
#include "support/png_reader.hh"

namespace korvane {
namespace {

using testing::read_png;
using testing::ReadPng;

// Entry i is (i, 255 - i, 7i mod 256): entry 40 is (40, 215, 24). Red alone tells up to 256
// entries apart, so a swapped or shifted entry shows when palettes are compared.
std::vector<Rgb> palette_of(int colours)
{
    std::vector<Rgb> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    return palette;
}

// Runs of colours with noise among them, so that both run-length coding and packing are at work.
std::vector<uint8_t> picture_of(uint32_t width, uint32_t height, int colours, bool noisy)
{
    std::vector<uint8_t> pixels(size_t{width} * height);
    // The seed is fixed and its 32-bit arithmetic wraps, so equal arguments give the same picture
    // on every run.
    uint32_t seed = 2024;
    for (size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1103515245 + 12345;
        const bool noise = noisy || (seed >> 16) % 5 == 0;
        // Without noisy, about one pixel in five is noise and the others take i / 9: pixels 0 to 8
        // give 0, 9 to 17 give 1. The count runs on across row ends. The modulo keeps each index
        // inside the palette.
        pixels[i] = static_cast<uint8_t>((noise ? seed >> 8 : i / 9) % static_cast<uint32_t>(colours));
    }
    return pixels;
}

// The picture through the writer, cut into pieces of the given heights (the last repeated).
std::vector<uint8_t> streamed(const PngFormat& format, std::span<const uint8_t> pixels, std::vector<uint32_t> pieces)
{
    MemoryOutput memory;
    PngWriter png(format, memory);
    EXPECT_EQ(png.begin(), "");
    // Bytes, not pixels, in one row of the input, because the offsets into pixels below count
    // bytes and a truecolour pixel takes three.
    const size_t width = format.size.width * format.pixel_bytes();
    // For height 11 and pieces {3, 1, 4} the heights are 3, 1, 4 and then 3, the last 4 cut to the
    // rows that remain. The list needs at least one entry, and its last must not be 0, or row
    // would stop advancing.
    for (uint32_t row = 0, piece = 0; row < format.size.height; ++piece) {
        const uint32_t rows = std::min(pieces[std::min<size_t>(piece, pieces.size() - 1)], format.size.height - row);
        EXPECT_EQ(png.add(compress_rows(format, pixels.subspan(row * width, rows * width))), "");
        row += rows;
    }
    EXPECT_EQ(png.finish(), "");
    return memory.bytes();
}

struct StreamCase {
    uint32_t width;
    uint32_t height;
    int colours;
    // Heights of the pieces from the top down; streamed() repeats the last until the picture is
    // full.
    std::vector<uint32_t> pieces;
    bool noisy = false;
};

// The plain TESTs below share this name without using the fixture. The parameterised runs are
// registered as Pictures/Streaming, so gtest keeps the two suites apart.
class Streaming : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streaming, ReadsBackAsThePictureEncodedWhole)
{
    const StreamCase c = GetParam();
    const std::vector<Rgb> palette = palette_of(c.colours);
    const std::vector<uint8_t> pixels = picture_of(c.width, c.height, c.colours, c.noisy);
    const PngFormat format{{c.width, c.height}, palette, std::nullopt};

    const ReadPng read = read_png(streamed(format, pixels, c.pieces));
    // A file that could not be read leaves nothing worth comparing, so the test stops here rather
    // than report every field.
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_EQ(read.color_type, PNG_COLOR_TYPE_PALETTE);
    // Sixteen colours are the most that fit 4 bits, and two colours still get 4 rather than 1. The
    // cases with 16 and 17 colours stand on either side of the change.
    EXPECT_EQ(read.bit_depth, c.colours <= 16 ? 4 : 8);
    // The sizes must agree before the loop indexes both palettes by the same i.
    ASSERT_EQ(read.palette.size(), palette.size());
    for (size_t i = 0; i < palette.size(); ++i)
        EXPECT_TRUE(read.palette[i].red == palette[i].red && read.palette[i].green == palette[i].green &&
                    read.palette[i].blue == palette[i].blue)
            << "palette entry " << i;
    EXPECT_EQ(read.pixels, pixels);
    EXPECT_FALSE(read.phys);
    // Holds for every chunk of the file, so a piece that compresses to more than chunk_size has to
    // be spread over several.
    for (const ReadPng::Chunk& chunk : read.chunks)
        EXPECT_LE(chunk.length, PngWriter::chunk_size) << chunk.type;

    // The two files are compared by what they decode to, not by their bytes: cutting the rows into
    // pieces may change the compressed stream but not the pixels or the depth.
    MemoryOutput whole;
    ASSERT_EQ(write_indexed_png(IndexedImage{{c.width, c.height}, pixels, palette}, std::nullopt, whole), "");
    const ReadPng whole_read = read_png(whole.bytes());
    ASSERT_EQ(whole_read.error, "");
    EXPECT_EQ(whole_read.pixels, read.pixels);
    EXPECT_EQ(whole_read.bit_depth, read.bit_depth);
}

// Odd widths at 16 colours leave half a byte over at the end of each row; 640x480 in {1, 7, 64}
// ends with a short piece of 24 rows; the noisy pictures give the compressor little to shorten.
INSTANTIATE_TEST_SUITE_P(
    Pictures, Streaming,
    ::testing::Values(StreamCase{1, 1, 2, {1}}, StreamCase{1, 9, 16, {1}}, StreamCase{3, 5, 16, {2}},
                      StreamCase{7, 11, 16, {3, 1, 4}}, StreamCase{7, 11, 17, {1}}, StreamCase{640, 1, 16, {1}},
                      StreamCase{640, 480, 16, {480}}, StreamCase{640, 480, 32, {1, 7, 64}},
                      StreamCase{333, 257, 256, {16}}, StreamCase{1001, 700, 256, {100}, true},
                      StreamCase{1001, 700, 16, {1, 699}, true}),
    [](const ::testing::TestParamInfo<StreamCase>& info) {
        const StreamCase& c = info.param;
        // gtest needs unique names of letters, digits and underscores. Only the first piece height
        // goes in, so 7x11 in {3, 1, 4} is 7x11_16_colours_pieces_of_3, and a case differing from
        // it only in later heights would clash.
        return std::to_string(c.width) + "x" + std::to_string(c.height) + "_" + std::to_string(c.colours) +
               "_colours_pieces_of_" + std::to_string(c.pieces.front()) + (c.noisy ? "_noisy" : "");
    });

TEST(Streaming, PiecesCompressedOnThreadsMakeTheSameFile)
{
    const std::vector<Rgb> palette = palette_of(16);
    const std::vector<uint8_t> pixels = picture_of(500, 400, 16, false);
    const PngFormat format{500, 400, palette, std::nullopt};
    // Sized before any thread starts: each thread assigns its own element, and the vector must not
    // reallocate meanwhile. Eight pieces of 50 rows make the 400.
    std::vector<CompressedRows> pieces(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it. Piece 3 starts at byte
    // 3 * 50 * 500 = 75000.
    for (size_t i = 0; i < pieces.size(); ++i)
        threads.emplace_back([&, i] { pieces[i] = compress_rows(format, std::span(pixels).subspan(i * 50 * 500, 50 * 500)); });
    // The threads hold references to locals and write into pieces, so all of them must end before
    // the pieces are read.
    for (std::thread& thread : threads)
        thread.join();

    MemoryOutput memory;
    PngWriter png(format, memory);
    ASSERT_EQ(png.begin(), "");
    // Threads may finish in any order, but the pieces go in by index, from the top of the picture
    // down.
    for (const CompressedRows& piece : pieces)
        ASSERT_EQ(png.add(piece), "");
    ASSERT_EQ(png.finish(), "");
    EXPECT_EQ(memory.bytes(), streamed(format, pixels, {50}));
}

// Colours in flat runs with edges between them, as an averaged picture has them.
TEST(Streaming, TruecolourPiecesReadBackAsTheirColours)
{
    // The pieces range from the whole of a one-pixel picture to 70 single rows of 1001 pixels.
    for (const auto& [width, height, piece] : {std::tuple{1u, 1u, 1u}, {7u, 11u, 3u}, {640u, 480u, 64u}, {1001u, 70u, 1u}}) {
        SCOPED_TRACE(::testing::Message() << width << "x" << height << " in pieces of " << piece);
        const std::vector<uint8_t> indices = picture_of(width, height, 256, false);
        std::vector<uint8_t> pixels;
        // Each index is spread into the colour that palette_of(256) would give it, so pixels holds
        // three bytes for every one of indices.
        for (const uint8_t index : indices)
            pixels.insert(pixels.end(), {index, static_cast<uint8_t>(255 - index), static_cast<uint8_t>(index * 7)});
        // The palette stays empty and the last field asks for truecolour.
        const PngFormat format{{width, height}, {}, std::nullopt, true};
        const ReadPng read = read_png(streamed(format, pixels, {piece}));
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.color_type, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(read.bit_depth, 8);
        EXPECT_TRUE(read.palette.empty());
        EXPECT_EQ(read.pixels, pixels);
        EXPECT_TRUE(std::none_of(read.chunks.begin(), read.chunks.end(),
                                 [](const ReadPng::Chunk& chunk) { return chunk.type == "PLTE"; }));
    }
}

// A row at a time, piece after piece on one compressor, as the join compresses: the bytes
// compress_rows gives each piece.
TEST(Streaming, RowsCompressedOneAtATimeGiveThePiecesBytes)
{
    constexpr size_t width = 301;
    // 16 colours pack two pixels to a byte and 200 take a byte each, so both row layouts are
    // compared.
    for (const int colours : {16, 200}) {
        const std::vector<Rgb> palette = palette_of(colours);
        const std::vector<uint8_t> pixels = picture_of(width, 90, colours, false);
        const PngFormat format{width, 90, palette, std::nullopt};
        RowCompressor compressor;
        size_t row = 0;
        for (const size_t rows : {size_t{1}, size_t{40}, size_t{49}}) {
            const std::span<const uint8_t> piece = std::span(pixels).subspan(row * width, rows * width);
            for (size_t i = 0; i < rows; ++i) {
                std::vector<uint8_t> packed(format.row_bytes());  // the filter byte 0, then the pixels
                // At 4 bits, pixels 4 and 5 both land in byte 1 + 2 = 3, the even one in the high
                // half and the odd one in the low. The width of 301 leaves the last low half zero.
                // At 8 bits pixel x is simply byte 1 + x.
                for (size_t x = 0; x < width; ++x)
                    packed[1 + x * format.bit_depth() / 8] |=
                        static_cast<uint8_t>(piece[i * width + x] << (format.bit_depth() == 4 && x % 2 == 0 ? 4 : 0));
                compressor.add(packed);
            }
            // The same compressor goes on to the next piece, so equal bytes for the pieces of 40
            // and 49 rows need take() to leave nothing of the earlier rows behind.
            const CompressedRows taken = compressor.take();
            const CompressedRows whole = compress_rows(format, piece);
            EXPECT_EQ(taken.deflated, whole.deflated) << colours << " colours, " << rows << " rows";
            EXPECT_EQ(taken.adler, whole.adler);
            EXPECT_EQ(taken.length, whole.length);
            EXPECT_EQ(taken.rows, whole.rows);
            row += rows;
        }
    }
}

TEST(Streaming, HeaderGivesThePixelAspect)
{
    const std::vector<uint8_t> pixels(12, 3);
    const PngFormat format{4, 3, default_palette, PixelAspect{48, 35}};
    const ReadPng read = read_png(streamed(format, pixels, {3}));
    ASSERT_EQ(read.error, "");
    ASSERT_TRUE(read.phys);
    EXPECT_EQ(read.phys->across, 48u);
    EXPECT_EQ(read.phys->down, 35u);
    // With the unit unknown the two numbers give only a ratio, 48 to 35, and no physical size.
    EXPECT_EQ(read.phys->unit, PNG_RESOLUTION_UNKNOWN);
    EXPECT_EQ(read.chunks.at(2).type, "pHYs");  // before the picture data, as its readers expect
}

// An output that takes so many bytes and then fails, as a full disk does.
class FillingOutput final : public ByteOutput {
public:
    explicit FillingOutput(size_t room) : m_room(room) {}
    std::string write(std::span<const uint8_t> bytes) override
    {
        // A write is taken whole or refused whole, and a refused one uses up no room.
        if (bytes.size() > m_room)
            return "no room";
        m_room -= bytes.size();
        return {};
    }

private:
    size_t m_room;
};

TEST(Streaming, RowsThatDoNotAddUpAndFailedWritesAreReported)
{
    const std::vector<uint8_t> pixels = picture_of(100, 100, 16, true);
    const PngFormat format{100, 100, default_palette, std::nullopt};
    const CompressedRows half = compress_rows(format, std::span(pixels).first(50 * 100));
    {
        // One writer goes through all the steps, so each refusal must leave it usable: after the
        // early add, begin() still works, and after finish() fails at 50 of 100 rows, the other
        // half is still accepted.
        MemoryOutput memory;
        PngWriter png(format, memory);
        EXPECT_NE(png.add(half), "") << "rows before the header";
        ASSERT_EQ(png.begin(), "");
        ASSERT_EQ(png.add(half), "");
        EXPECT_NE(png.finish(), "") << "half the rows";
        ASSERT_EQ(png.add(half), "");
        EXPECT_NE(png.add(half), "") << "more rows than the picture has";
    }
    // The PNG signature and IHDR take 33 bytes, so 40 leaves 7, less than the 12 that any further
    // chunk needs. 3000 is more than the header chunks and a full palette of 256 colours.
    for (size_t room : {size_t{0}, size_t{40}, size_t{3000}}) {
        FillingOutput full(room);
        PngWriter png(format, full);
        // Each later call is made only while there is no error, so the text compared is the first
        // failure, passed on unchanged from the output whichever call met it.
        std::string error = png.begin();
        if (error.empty())
            error = png.add(compress_rows(format, pixels));
        if (error.empty())
            error = png.finish();
        EXPECT_EQ(error, "no room") << room << " bytes of room";
    }
}

}  // namespace
}  // namespace korvane
