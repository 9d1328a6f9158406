// The key folder: a key traced is found whole and reads back as traced; a file cut short,
// damaged or without our note is to be traced again; another movie's picture, or another
// key's, is foreign and named by what differs.

#include "movie/key_folder.hh"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/band_palette.hh"
#include "files/pending_file.hh"
#include "files/png_writer.hh"
#include "files/strip_note.hh"
#include "movie/free_key_tracer.hh"
#include "support/png_reader.hh"
#include "support/scratch_folder.hh"

namespace korvane {
namespace {

// Fixture for a movie's key folder: each test puts a file at a key's place in a scratch folder and
// asks find_key what it is. trace makes a real key picture, while write_key makes a flat one whose
// colours and notes can be chosen apart, so one thing can be wrong at a time. Both put the file at
// key_path for the key they are given, under keys.folder, so SetUp must have set that folder
// first.
class KeyFolder : public testing::InScratchFolder {
protected:
    KeyFolder() : InScratchFolder("movie-keys") {}
    void SetUp() override
    {
        InScratchFolder::SetUp();
        keys.folder = m_folder.string();
    }

    // The key picture traced into its place, as a movie traces it.
    void trace(const KeyPicture& key)
    {
        // The frame is half the key picture each way: 32x24 here gives the 64x48 of keys.size, so
        // the two must change together. The 15 bands must likewise match those of keys.palette.
        const FreeView frame{{}, PixelSize{32, 24}, 0, std::nullopt, FreeColors{ColorScheme::cyclic, 15}};
        std::atomic<bool> stop{false};
        const PngText note = key_note(keys, key);
        ASSERT_EQ(trace_free_key(key_view(PlanePoint{-0.75L, 0.1L}, frame, key), TraceMethod{false, false, 2}, keys.palette,
                                 key_path(keys.folder, key.index), {&note, 1}, stop),
                  "");
    }

    // A key picture's file of flat pixels in these colours, with these notes.
    void write_key(const KeyPicture& key, std::span<const Rgb> palette, std::span<const PngText> notes)
    {
        // The size comes from keys, whatever movie the notes describe, and the 64 * 48 bytes below
        // must agree with it, one byte a pixel.
        const PngFormat format{keys.size.width, keys.size.height, palette, std::nullopt};
        PendingFile file;
        ASSERT_EQ(file.open(key_path(keys.folder, key.index)), "");
        PngWriter png(format, file);
        ASSERT_EQ(png.begin(notes), "");
        ASSERT_EQ(png.add(compress_rows(format, std::vector<uint8_t>(64 * 48, 1))), "");
        ASSERT_EQ(png.finish(), "");
        ASSERT_EQ(file.commit(), "");
    }

    std::string path(uint32_t index) const { return key_path(keys.folder, index); }

    MovieKeys keys{"", {64, 48}, "-0.75,0.1", ZoomRequest{4, 0.5, 1, 10, 200, 800},
                   "julia none\nstrategy contour\ncolours cyclic\n", band_colors(built_in_palettes().front(), 15)};
    // Index, span and limit in that order, read back from the note below as key 1, span 1 and
    // limit 400.
    const KeyPicture key{1, 1, 400};
};

TEST_F(KeyFolder, AKeyTracedIsFoundWholeAndReadsBackAsTraced)
{
    EXPECT_EQ(find_key(keys, key).state, KeyState::missing);
    trace(key);
    EXPECT_EQ(find_key(keys, key).state, KeyState::whole);
    KeyImage image;
    const KeyFound found = find_key(keys, key, &image);
    ASSERT_EQ(found.state, KeyState::whole) << found.why;
    const testing::ReadPng read = testing::read_png_file(path(1));
    ASSERT_EQ(read.error, "");
    // Fifteen bands and the set's own index 0 make 16 values, which just fill 4 bits.
    EXPECT_EQ(read.bit_depth, 4);
    EXPECT_EQ(image.size, keys.size);
    EXPECT_EQ(image.pixels, read.pixels);
    EXPECT_EQ(image.palette, keys.palette);
    // Pixels both in the set and outside it show that the comparisons above were not of a blank
    // picture.
    EXPECT_GT(std::count(image.pixels.begin(), image.pixels.end(), 0), 0) << "some of the set";
    EXPECT_GT(std::count_if(image.pixels.begin(), image.pixels.end(), [](uint8_t p) { return p > 0; }), 0);

    // The note says which movie and which key, as decimal text, under the strip note's digest.
    PictureStrip strip;
    std::string palette;
    ASSERT_EQ(read_strip_note(key_note(keys, key).text, strip, palette), "");
    EXPECT_EQ(palette, palette_record(keys.palette));
    EXPECT_EQ(strip.view,
              "movie from 4 to 0.5 limit 200 to 800\nkey 1\ncenter -0.75,0.1\nspan 1\nlimit 400\n"
              "julia none\nstrategy contour\ncolours cyclic\n");
    EXPECT_EQ(strip.width, 64u);
    EXPECT_EQ(strip.first_row, 0u);
    EXPECT_EQ(strip.end_row, 48u);
}

TEST_F(KeyFolder, AFileThatCannotBeTheKeyIsToBeTracedAgain)
{
    trace(key);
    const std::string whole = testing::file_contents(path(1));
    // The offset found is that of the chunk's type, whose four letters end at + 4, so the byte
    // changed at data + 10 is 14 bytes into the chunk's data. The file keeps its length and its
    // signature.
    const size_t data = whole.find("IDAT") + 8;
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = whole;
    flipped[data + 10] = static_cast<char>(flipped[data + 10] ^ 0x10);
    const Case cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2)},
        {"its last byte cut", whole.substr(0, whole.size() - 1)},
        {"empty", ""},
        {"not a PNG", "key picture\n"},
        {"a bit of its picture data changed", flipped},
    };
    for (const Case& c : cases) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before find_key reads it.
        std::ofstream(path(1), std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(find_key(keys, key).state, KeyState::damaged) << c.what;
    }
    write_key(key, keys.palette, {});
    EXPECT_EQ(find_key(keys, key).why, "it has no note of the movie it belongs to");
    PngText changed = key_note(keys, key);
    // The text changes under a digest made for the old one, so the note counts as damaged. A limit
    // that differs in a properly made note is foreign instead, as the next test shows.
    changed.text.replace(changed.text.find("limit 400"), 9, "limit 401");
    write_key(key, keys.palette, {&changed, 1});
    EXPECT_EQ(find_key(keys, key).state, KeyState::damaged) << "a note changed by hand";
    const PngText ours = key_note(keys, key);
    // The note still records keys.palette while the file carries another, so the file contradicts
    // itself. Where note and colours change together, the key is foreign.
    write_key(key, band_colors(built_in_palettes()[1], 15), {&ours, 1});
    EXPECT_EQ(find_key(keys, key).state, KeyState::damaged) << "colours that are not the note's";
}

TEST_F(KeyFolder, AnotherMoviesPictureOrAnotherKeysIsForeign)
{
    struct Case {
        const char* why;
        MovieKeys theirs;
        KeyPicture key;
    };
    // Copies this movie's keys and changes one thing, so the reason found can only come from that
    // change.
    const auto with = [this](auto change) {
        MovieKeys theirs = keys;
        change(theirs);
        return theirs;
    };
    // The first row differs in index, span and limit yet is reported as "key", so the index is
    // named ahead of the limit. The first two changes of movie share a reason because the zoom's
    // spans and limits share one line of the note.
    const Case cases[] = {
        {"key", keys, KeyPicture{2, 2, 200}},
        {"limit", keys, KeyPicture{1, 1, 399}},
        {"movie", with([](MovieKeys& k) { k.zoom.span_from = 8; }), key},
        {"movie", with([](MovieKeys& k) { k.zoom.max_iter_to = 0; }), key},
        {"center", with([](MovieKeys& k) { k.center = "-0.75,0.1000001"; }), key},
        {"colours", with([](MovieKeys& k) { k.view = "julia none\nstrategy contour\ncolours logged\n"; }), key},
        {"size", with([](MovieKeys& k) { k.size = {64, 50}; }), key},
        {"palette", with([](MovieKeys& k) { k.palette = band_colors(built_in_palettes()[1], 15); }), key},
    };
    for (const Case& c : cases) {
        const PngText note = key_note(c.theirs, c.key);
        // Written at the place of the key looked for, not of c.key: in the first row, key 2's note
        // lies in key 1's file. In the size row the picture stays 64x48 and only the note says
        // 64x50.
        write_key(key, c.theirs.palette, {&note, 1});
        const KeyFound found = find_key(keys, key);
        EXPECT_EQ(found.state, KeyState::foreign) << c.why;
        EXPECT_EQ(found.why, c.why);
    }
}

TEST_F(KeyFolder, TheFolderBesideTheMovieAndItsMaking)
{
    // Only the last extension gives way, so deep.dive.mp4 keeps its first dot, and a name without
    // one has .keys added.
    EXPECT_EQ(keys_folder_beside("dive.mp4"), "dive.keys");
    EXPECT_EQ(keys_folder_beside("out/deep.dive.mp4"), "out/deep.dive.keys");
    EXPECT_EQ(keys_folder_beside("/tmp/movie"), "/tmp/movie.keys");
    const std::string folder = (m_folder / "keys").string();
    EXPECT_EQ(make_folder(folder), "");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(make_folder(folder), "") << "already there";
    std::ofstream(m_folder / "file") << "x";
    // A result of 0 from rfind started at 0 means the message begins with these words; what
    // follows them is left open.
    EXPECT_EQ(make_folder((m_folder / "file").string()).rfind("cannot make the folder ", 0), 0u);
    // The parent folder does not exist, and make_folder reports an error rather than making both
    // levels.
    EXPECT_NE(make_folder((m_folder / "none" / "keys").string()), "");
}

}  // namespace
}  // namespace korvane
