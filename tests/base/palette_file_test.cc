/*
 * Feeds palette texts held in strings to read_palette_text and checks the PaletteText that comes
 * back, so no palette file on disk is needed. A good text leaves error empty and fills palette
 * with the name, the blended flag and the stops in order. A bad text is judged by its error
 * message alone, which gives the line number unless the text has no stops at all.
 */
#include "base/palette_file.hh"

#include <gtest/gtest.h>

#include <string>

namespace korvane {
namespace {

// The text mixes \r\n with \n, tabs with spaces and upper with lower case digits, and its last
// line has no line end. Four of its eight lines are stops. The word steps clears blended; the last
// check shows a text without it is blended.
TEST(PaletteFile, StopsWithCommentsBlankLinesAndEitherLineEnd)
{
    const PaletteText read = read_palette_text("# a sunset\r\n\n  steps\n0 #000000\n\t.25\t#FFaa00  \r\n"
                                               "0.5 #ffffff\n  # the end\n0.999 #0000ff",
                                               "sunset.txt");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.palette.name, "sunset.txt");
    EXPECT_FALSE(read.palette.blended);
    ASSERT_EQ(read.palette.stops.size(), 4u);
    EXPECT_EQ(read.palette.stops[1].at, 0.25);
    EXPECT_EQ(read.palette.stops[1].color.red, 0xFF);
    EXPECT_EQ(read.palette.stops[1].color.green, 0xAA);
    EXPECT_EQ(read.palette.stops[1].color.blue, 0x00);
    EXPECT_EQ(read.palette.stops[3].at, 0.999);
    EXPECT_TRUE(read_palette_text("0 #123456\n", "x").palette.blended);
}

// Each kind of bad file, with the line it fails on.
TEST(PaletteFile, BadFilesSayTheLineAndWhatIsWrong)
{
    std::string too_many;
    // Counting from 1000 keeps the digits equally many, so 0.1000 to 0.1256 rise strictly and the
    // 257th stop fails for the count, not the order.
    for (int i = 0; i < 257; ++i)
        too_many += "0." + std::to_string(1000 + i) + " #000000\n";
    struct Case {
        std::string text;
        std::string error;
    };
    // One literal is split after \x01 because the escape would otherwise take in the f digits that
    // follow. The text with a NUL passes its length, 12, since it would otherwise end at the NUL.
    const Case cases[] = {
        {"", "no colour stops"},
        {"# only a comment\n\n", "no colour stops"},
        {"0 #000000\n0.5\n", "line 2: a stop is POSITION #RRGGBB, or the line says steps"},
        {"0 #000000 #ffffff\n", "line 1: a stop is POSITION #RRGGBB, or the line says steps"},
        {"blend\n", "line 1: a stop is POSITION #RRGGBB, or the line says steps"},
        {"half #000000\n", "line 1: position 'half' is not a number from 0 up to 1"},
        {"-0.1 #000000\n", "line 1: position '-0.1' is not a number from 0 up to 1"},
        {"1 #000000\n", "line 1: position '1' is not a number from 0 up to 1"},
        {"1e-1 #000000\n", "line 1: position '1e-1' is not a number from 0 up to 1"},
        {"0.1.2 #000000\n", "line 1: position '0.1.2' is not a number from 0 up to 1"},
        {". #000000\n", "line 1: position '.' is not a number from 0 up to 1"},
        {"0 000000\n", "line 1: colour '000000' is not #RRGGBB"},
        {"0 #00000\n", "line 1: colour '#00000' is not #RRGGBB"},
        {"0 #00000g\n", "line 1: colour '#00000g' is not #RRGGBB"},
        {"0 #0000000\n", "line 1: colour '#0000000' is not #RRGGBB"},
        {"0.5 #000000\n\n0.5 #ffffff\n", "line 3: position 0.5 does not come after the stop before it"},
        {"0.5 #000000\n0.25 #ffffff\n", "line 2: position 0.25 does not come after the stop before it"},
        {"0 #000000\nsteps\n", "line 2: steps comes before the first stop"},
        {"steps\nsteps\n", "line 2: steps given twice"},
        {"0 #000000\n0.5 #ff\x01" "fff\n", "line 2: not a line of text"},
        {std::string("0 #000000\n\0\n", 12), "line 2: not a line of text"},
        {too_many, "line 257: more than 256 stops"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(read_palette_text(c.text, "bad").error, c.error);
    }
}

}  // namespace
}  // namespace korvane
