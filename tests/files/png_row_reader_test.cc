// The PNG read a row at a time: its header, notes and packed rows as written, and every file
// that is not a whole, sound PNG refused, a cut one before any row is read.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "files/png_row_reader.hh"
#include "files/png_writer.hh"

namespace korvane {
namespace {

struct Written {
    PngFormat format;
    std::vector<uint8_t> pixels;  // a byte a pixel
    std::vector<uint8_t> bytes;   // the file
};

Written written(uint32_t width, uint32_t height, std::span<const Rgb> palette, std::span<const PngText> notes)
{
    Written picture{PngFormat{{width, height}, palette, std::nullopt}, {}, {}};
    // The index stays within the palette and changes from pixel to pixel: with four colours or
    // more, pixels 6, 7 and 8 give 0, 2 and 3.
    for (size_t i = 0; i < picture.format.size.area(); ++i)
        picture.pixels.push_back(static_cast<uint8_t>((i / 7 + i % 3) % palette.size()));
    MemoryOutput memory;
    PngWriter png(picture.format, memory);
    EXPECT_EQ(png.begin(notes), "");
    EXPECT_EQ(png.add(compress_rows(picture.format, picture.pixels)), "");
    EXPECT_EQ(png.finish(), "");
    picture.bytes = memory.bytes();
    return picture;
}

std::string file_of(const std::vector<uint8_t>& bytes, const std::string& name)
{
    const std::string path = ::testing::TempDir() + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is used. A second call with the same name replaces the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Every row through the reader, each unpacked to a byte a pixel; the first error, if any.
std::string read_all(const std::string& path, std::vector<uint8_t>& pixels)
{
    PngRowReader reader;
    if (std::string error = reader.open(path); !error.empty())
        return error;
    const PngHeading& heading = reader.heading();
    std::vector<uint8_t> row(heading.row_bytes);
    for (uint32_t y = 0; y < heading.height; ++y) {
        if (std::string error = reader.read_row(row); !error.empty())
            return error;
        // At 4 bits two pixels share a byte, the left one in the high half: x = 4 takes row[2]
        // shifted down by 4, x = 5 its low half. An odd width leaves the last low half unread.
        for (uint32_t x = 0; x < heading.width; ++x)
            pixels.push_back(heading.bit_depth == 8 ? row[x] : (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F);
    }
    return reader.finish();
}

TEST(PngRowReader, GivesTheHeaderNotesAndRowsAsWritten)
{
    const std::vector<PngText> notes = {{"korvane-band", "rows 0:10\nline two\n"}, {"Comment", "second"}};
    for (const auto& [width, colours] : {std::pair{1u, 2}, {7u, 16}, {301u, 16}, {300u, 17}, {64u, 256}}) {
        SCOPED_TRACE(::testing::Message() << width << " wide, " << colours << " colours");
        std::vector<Rgb> palette;
        for (int i = 0; i < colours; ++i)
            palette.push_back(Rgb{static_cast<uint8_t>(i), 7, static_cast<uint8_t>(3 * i)});
        const Written picture = written(width, 9, palette, notes);
        const std::string path = file_of(picture.bytes, "rows.png");

        PngRowReader reader;
        ASSERT_EQ(reader.open(path, "korvane-band"), "");
        const PngHeading& heading = reader.heading();
        EXPECT_EQ(heading.width, uint32_t(width));
        EXPECT_EQ(heading.height, 9u);
        EXPECT_EQ(heading.bit_depth, picture.format.bit_depth());
        EXPECT_TRUE(heading.indexed);
        EXPECT_FALSE(heading.interlaced);
        // The writer's rows begin with PNG's filter byte, which the reader's leave out: at 4 bits
        // a pixel, 7 pixels are 5 bytes there and 4 here.
        EXPECT_EQ(heading.row_bytes, picture.format.row_bytes() - 1);
        ASSERT_EQ(heading.palette.size(), palette.size());
        EXPECT_EQ(heading.palette.back().blue, palette.back().blue);
        EXPECT_EQ(heading.kind, heading.bit_depth == 8 ? "an 8-bit indexed PNG" : "a 4-bit indexed PNG");
        EXPECT_EQ(heading.note, notes.front().text) << "the note asked for, and no other";

        std::vector<uint8_t> pixels;
        EXPECT_EQ(read_all(path, pixels), "");
        EXPECT_EQ(pixels, picture.pixels);
        std::vector<uint8_t> wider(heading.row_bytes + 1);
        EXPECT_NE(reader.read_row(wider), "") << "a row of another width";
    }
}

// A byte changed at, with the CRC of the chunk around it made good again, so that only the
// picture data's own checks can find it.
std::vector<uint8_t> changed_with_good_crc(std::vector<uint8_t> bytes, size_t at)
{
    bytes[at] ^= 0x55;
    // A chunk is 4 bytes of length, 4 of type, the data and 4 of CRC, and the first follows the 8
    // bytes of signature. The walk goes by the lengths it finds, so the bytes must be a whole PNG.
    for (size_t chunk = 8; chunk < bytes.size();) {
        const size_t length = size_t{bytes[chunk]} << 24 | size_t{bytes[chunk + 1]} << 16 |
                              size_t{bytes[chunk + 2]} << 8 | bytes[chunk + 3];
        const size_t end = chunk + 8 + length;
        // Only a change inside a chunk's data gets a new CRC. The CRC covers the type and the data
        // but not the length, hence length + 4 bytes from chunk + 4, and is stored high byte
        // first.
        if (at >= chunk + 8 && at < end) {
            const auto crc = static_cast<uint32_t>(crc32(0, bytes.data() + chunk + 4, static_cast<uInt>(length + 4)));
            for (int i = 0; i < 4; ++i)
                bytes[end + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        }
        chunk = end + 4;
    }
    return bytes;
}

TEST(PngRowReader, RefusesWhatIsNotAWholeSoundPng)
{
    const Written picture = written(200, 50, default_palette, {});
    const std::vector<uint8_t>& good = picture.bytes;
    // 25 is IHDR's 13 bytes of data with 12 of length, type and CRC; PLTE has 16 colours of 3
    // bytes. That gives 93, and the assertion below stops the test if the writer puts another
    // chunk in between.
    const size_t idat = 8 + 25 + 12 + 3 * 16;  // the signature, IHDR, PLTE: the first IDAT's length
    ASSERT_EQ(std::string(good.begin() + idat + 4, good.begin() + idat + 8), "IDAT");
    // IEND is 12 bytes and the CRC before it 4, so the byte before data_end is the last of the
    // zlib stream's adler32.
    const size_t data_end = good.size() - 12 - 4;  // behind the picture data: its CRC, IEND

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
        bool on_open;  // refused as it is opened
    };
    std::vector<uint8_t> flipped = good;
    // Twelve bytes into the data; the CRC stays as it was and so no longer matches.
    flipped[idat + 20] ^= 0x01;
    // Cuts are to be found by open(), even one that takes only the last byte of IEND; damage
    // inside whole chunks shows only later in the reading, so on_open is false for it.
    const Case cases[] = {
        {"empty", {}, "not a PNG", true},
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a PNG", true},
        {"the signature alone", std::vector<uint8_t>(good.begin(), good.begin() + 8), "cut short", true},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 30), "cut short", true},
        {"cut in the picture data", std::vector<uint8_t>(good.begin(), good.begin() + idat + 40), "cut short", true},
        {"cut before IEND", std::vector<uint8_t>(good.begin(), good.end() - 12), "cut short", true},
        {"cut in IEND", std::vector<uint8_t>(good.begin(), good.end() - 1), "cut short", true},
        {"a bit of the picture data flipped", flipped, "damaged", false},
        {"the picture data changed, its CRC good", changed_with_good_crc(good, idat + 20), "damaged", false},
        {"the adler32 changed, its CRC good", changed_with_good_crc(good, data_end - 1), "damaged", false},
    };
    for (const Case& c : cases) {
        const std::string path = file_of(c.bytes, "bad.png");
        std::vector<uint8_t> pixels;
        const std::string error = read_all(path, pixels);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": '" << error << "'";
        // read_all() gives the message but not the moment, so a second reader opens the file alone
        // to see whether open() already refuses it.
        PngRowReader reader;
        EXPECT_EQ(reader.open(path).empty(), !c.on_open) << c.what;
    }

    std::vector<uint8_t> pixels;
    EXPECT_NE(read_all(::testing::TempDir() + "/no such picture.png", pixels).find("cannot read it"),
              std::string::npos);
    EXPECT_NE(read_all(::testing::TempDir(), pixels).find("a folder, not a regular file"), std::string::npos);
}

}  // namespace
}  // namespace korvane
