// The note a strip carries: read back as it was written, and a note changed, of another palette
// or of rows the picture does not have, refused.

#include <gtest/gtest.h>

#include <vector>

#include "files/strip_note.hh"

namespace korvane {
namespace {

// The shade goes into the green of every entry, so palette_of(16, 1) has the size of
// palette_of(16) but other colours.
std::vector<Rgb> palette_of(size_t colours, uint8_t shade = 0)
{
    std::vector<Rgb> palette;
    for (size_t i = 0; i < colours; ++i)
        palette.push_back(Rgb{static_cast<uint8_t>(i), shade, static_cast<uint8_t>(255 - i)});
    return palette;
}

// Rows 750 up to but not including 1500 of a 4000x3000 picture. The view is several lines of text,
// each with its line end, which must come back unchanged.
const PictureStrip strip{4000, 3000, 750, 1500, "window -2 1 -1.25 1.25\nlimit 256\n", 1};

TEST(StripNote, ReadsBackAsItWasWritten)
{
    for (const uint32_t supersample : {1u, 3u})
        for (const size_t colours : {size_t{2}, size_t{16}, size_t{256}}) {
            SCOPED_TRACE(::testing::Message() << colours << " colours, supersampled " << supersample);
            const std::vector<Rgb> palette = palette_of(colours);
            PictureStrip written = strip;
            // Only the supersampling departs from strip, so the other fields are checked against
            // strip itself.
            written.supersample = supersample;
            PictureStrip read;
            std::string noted;
            ASSERT_EQ(read_strip_note(strip_note(written, palette), read, noted), "");
            // The note gives back the record of its palette, not the colours; comparing it with
            // the palette at hand is left to the caller.
            EXPECT_EQ(noted, palette_record(palette));
            EXPECT_EQ(read.width, strip.width);
            EXPECT_EQ(read.height, strip.height);
            EXPECT_EQ(read.first_row, strip.first_row);
            EXPECT_EQ(read.end_row, strip.end_row);
            EXPECT_EQ(read.supersample, supersample);
            EXPECT_EQ(read.view, strip.view);
        }
}

// The strips of one picture differ in their rows alone.
TEST(StripNote, TheStripsOfOnePictureShareAllButTheirRows)
{
    PictureStrip next = strip;
    // Starts where strip ends, so the two meet without a shared row.
    next.first_row = 1500;
    next.end_row = 2250;
    const std::string a = strip_note(strip, palette_of(16));
    const std::string b = strip_note(next, palette_of(16));
    // Only the first line must agree; the rows stand further down and make the whole notes differ.
    EXPECT_EQ(a.substr(0, a.find('\n')), b.substr(0, b.find('\n'))) << "the picture's digest";
    EXPECT_NE(a, b);
}

TEST(StripNote, ANoteChangedOrNotOfThisPictureIsRefused)
{
    const std::vector<Rgb> palette = palette_of(16);
    const std::string note = strip_note(strip, palette);
    // Works on a copy and replaces the first match. If the text is not found, replace() throws, so
    // a note written in another form fails the test instead of passing through unchanged.
    const auto changed = [&note](const std::string& from, const std::string& to) {
        std::string text = note;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case {
        const char* what;
        std::string note;
        std::vector<Rgb> palette;
        // A part of the expected error, enough to tell one kind of refusal from another.
        const char* says;
    };
    // A changed size, view or digest, or a line that cannot be read, counts as damage. Rows that
    // are readable but impossible get an error naming them, as 750:3001 does, one row past the
    // 3000 of the picture.
    const Case cases[] = {
        {"a view line changed", changed("limit 256", "limit 257"), palette, "damaged"},
        {"the size changed", changed("4000x3000", "4000x3001"), palette, "damaged"},
        {"the digest changed", changed("picture ", "picture 0"), palette, "damaged"},
        {"no rows", changed("rows 750:1500\n", ""), palette, "damaged"},
        {"rows that are no numbers", changed("750:1500", "750:x"), palette, "damaged"},
        {"empty", "", palette, "damaged"},
        {"cut short", note.substr(0, 20), palette, "damaged"},
        {"another palette", note, palette_of(16, 1), "palette"},
        {"a palette of other size", note, palette_of(17), "palette"},
        {"no rows at all", changed("750:1500", "750:750"), palette, "rows 750:750"},
        {"rows upside down", changed("750:1500", "1500:750"), palette, "rows 1500:750"},
        {"rows past the bottom", changed("750:1500", "750:3001"), palette, "rows 750:3001"},
    };
    for (const Case& c : cases) {
        PictureStrip read;
        std::string noted;
        std::string error = read_strip_note(c.note, read, noted);
        // A note with another palette is sound in itself and reads without error, so the
        // comparison is made here, and the text set contains the "palette" those cases look for.
        if (error.empty() && noted != palette_record(c.palette))
            error = "of another palette";
        // A note wrongly accepted leaves error empty, which contains none of the expected parts,
        // so it fails here too.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": '" << error << "'";
    }
}

}  // namespace
}  // namespace korvane
