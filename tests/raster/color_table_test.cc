/*
 * Checks the table that maps an iteration count to a palette colour, for the cyclic and the logged
 * scheme. The parameterised tests build a table for each case in color_cases and compare it with
 * hand-picked counts, with the range that must be filled and with the scheme flag. The last two
 * tests look at runs, the stretches of neighbouring counts that share a colour: one counts them at
 * limit 256, the other uses the fifteen-colour table as the reference for tables with other
 * numbers of bands. Each test builds its own tables, so no state passes between them.
 */
#include "raster/color_table.hh"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace korvane {
namespace {

struct Entry {
    uint16_t count;
    uint8_t color;
};

struct ColorCase {
    std::string name;
    ColorScheme scheme;
    uint32_t max_iter;
    // The last count with a colour: max_iter itself up to 4095, and 4095 for higher limits.
    // Entries above it must be 0.
    uint16_t last_filled;
    std::vector<Entry> entries;
};

void PrintTo(const ColorCase& c, std::ostream* out)
{
    *out << c.name;
}

// Counts first..first+n-1 take the colours color, color+1, ...
std::vector<Entry> one_colour_each(uint16_t first, uint8_t color, int n)
{
    // The colour is not taken round after 15, so a caller has to split its range there: counts 15
    // to 18 need a second call that starts again at colour 1.
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back({static_cast<uint16_t>(first + i), static_cast<uint8_t>(color + i)});
    return entries;
}

std::vector<Entry> operator+(std::vector<Entry> a, const std::vector<Entry>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Has to stand before color_cases, whose initialiser copies it: within a source file such objects
// are initialised in order of definition. Counts 19 and 20 are the first two to share a band here.
const std::vector<Entry> logged_above_4095 =
    one_colour_each(0, 1, 15) + one_colour_each(15, 1, 4) + std::vector<Entry>{{19, 5}, {20, 5}};

// Cyclic colours are count % 15 + 1, so 256 gives 1 + 1 = 2 and 4095, a multiple of 15, gives 1.
const ColorCase color_cases[] = {
    {"cyclic_1", ColorScheme::cyclic, 1, 1, {{0, 1}, {1, 2}}},
    {"cyclic_256", ColorScheme::cyclic, 256, 256, one_colour_each(0, 1, 15) + std::vector<Entry>{{15, 1}, {255, 1}, {256, 2}}},
    {"cyclic_131072", ColorScheme::cyclic, 131072, 4095, one_colour_each(0, 1, 15) + std::vector<Entry>{{4095, 1}}},
    // Counts 14 and 15 share a band, 17 and 18 share one, and 234..255 make the 45th.
    {"logged_256", ColorScheme::logged, 256, 256,
     one_colour_each(0, 1, 15) + std::vector<Entry>{{15, 15}, {16, 1}, {17, 2}, {18, 2}, {233, 14}, {234, 15}, {255, 15}}},
    {"logged_1025", ColorScheme::logged, 1025, 1025, one_colour_each(0, 1, 15) + std::vector<Entry>{{15, 1}}},
    {"logged_4096", ColorScheme::logged, 4096, 4095, logged_above_4095},
    {"logged_131072", ColorScheme::logged, 131072, 4095, logged_above_4095},
};

class ColorTables : public ::testing::TestWithParam<ColorCase> {
protected:
    ColorTable built() const
    {
        ColorTable table;
        build_color_table(table, GetParam().max_iter, GetParam().scheme);
        return table;
    }
};

TEST_P(ColorTables, EntriesHaveTheirColours)
{
    // Asking for 15 bands outright must give the same colours as leaving the number out.
    ColorTable fifteen;
    build_color_table(fifteen, GetParam().max_iter, GetParam().scheme, 15);
    for (const ColorTable& table : {built(), fifteen})
        for (const Entry& e : GetParam().entries)
            EXPECT_EQ(table.color_of_count[e.count], e.color) << "count " << e.count;
}

TEST_P(ColorTables, FilledUpToTheColourLimitAndZeroAbove)
{
    const ColorCase& c = GetParam();
    EXPECT_EQ(color_limit(c.max_iter), c.last_filled);
    const ColorTable table = built();
    // Goes through the whole table, since 0 marks a count without a colour and must not turn up at
    // or below the limit.
    for (size_t n = 0; n < color_table_size; ++n) {
        const uint8_t color = table.color_of_count[n];
        if (n <= c.last_filled)
            EXPECT_TRUE(color >= 1 && color <= 15) << "count " << n << " colour " << int{color};
        else
            EXPECT_EQ(color, 0) << "count " << n;
    }
}

TEST_P(ColorTables, OnlyLoggedColoursSetTheFlag)
{
    EXPECT_EQ(built().log_colors, GetParam().scheme == ColorScheme::logged ? 1 : 0);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ColorTables, ::testing::ValuesIn(color_cases),
                         [](const auto& info) { return info.param.name; });

TEST(LoggedColors, Limit256Makes45BandsBelowTheLimit)
{
    ColorTable table;
    build_logged_colors(table, 256);
    // Neighbouring bands never share a colour, so each change of colour starts a band.
    int bands = 1;
    // Starts from one band for count 0 and stops at 255, which leaves the uncertain count 256 out
    // of the total.
    for (int n = 1; n <= 255; ++n)
        bands += table.color_of_count[n] != table.color_of_count[n - 1];
    EXPECT_EQ(bands, 45);
    // Count 256 sits on a rounding boundary: a band of its own, or part of the one before.
    EXPECT_TRUE(table.color_of_count[256] == 1 || table.color_of_count[256] == 15)
        << int{table.color_of_count[256]};
}

// Any number of bands: the same runs of counts as the classic tables, their colours taken
// round the bands instead of round 15.
struct BandsCase {
    ColorScheme scheme;
    uint32_t max_iter;
    uint16_t bands;
    std::vector<Entry> entries;
};

// Colours run from 1 to the number of bands, so 255 bands just fit a uint8_t beside the 0 for
// unfilled. With them count 1000 gets 1000 % 255 + 1 = 236.
const BandsCase bands_cases[] = {
    {ColorScheme::cyclic, 256, 2, {{0, 1}, {1, 2}, {2, 1}, {255, 2}, {256, 1}}},
    {ColorScheme::cyclic, 131072, 64, {{0, 1}, {63, 64}, {64, 1}, {4095, 64}}},
    {ColorScheme::cyclic, 1000, 255, {{254, 255}, {255, 1}, {1000, 236}}},
    // The 16th run (count 16) and the 45th (counts 234..255) of the logged table at 256.
    {ColorScheme::logged, 256, 2, {{0, 1}, {15, 1}, {16, 2}, {234, 1}, {255, 1}}},
    {ColorScheme::logged, 256, 64, {{13, 14}, {14, 15}, {15, 15}, {16, 16}, {234, 45}, {255, 45}}},
    {ColorScheme::logged, 131072, 255, {{14, 15}, {15, 16}, {18, 19}, {19, 20}, {20, 20}}},
    {ColorScheme::logged, 1025, 16, {{14, 15}, {15, 16}, {16, 1}}},
};

TEST(ColorTablesOfBands, RunsAreTheClassicOnesTakenRoundTheBands)
{
    for (const BandsCase& c : bands_cases) {
        SCOPED_TRACE(::testing::Message() << (c.scheme == ColorScheme::logged ? "logged" : "cyclic") << " limit "
                                          << c.max_iter << ", " << c.bands << " bands");
        ColorTable classic;
        ColorTable table;
        build_color_table(classic, c.max_iter, c.scheme);
        build_color_table(table, c.max_iter, c.scheme, c.bands);
        for (const Entry& e : c.entries)
            EXPECT_EQ(table.color_of_count[e.count], e.color) << "count " << e.count;
        // Index of the current run, from 0. In the logged table at 256, count 16 opens run 15,
        // which is colour 15 % 2 + 1 = 2 with two bands and 16 with 64.
        int run = 0;
        for (size_t n = 0; n < color_table_size; ++n) {
            if (n > color_limit(c.max_iter)) {
                EXPECT_EQ(table.color_of_count[n], 0) << "count " << n;
                continue;
            }
            // A change of colour in the classic table opens a new run; the test n > 0 keeps n - 1
            // from wrapping at the first entry.
            run += n > 0 && classic.color_of_count[n] != classic.color_of_count[n - 1];
            // Ends the test at the first mismatch, as one misplaced run would shift those after it
            // and flood the output.
            ASSERT_EQ(table.color_of_count[n], run % c.bands + 1) << "count " << n;
        }
    }
}

}  // namespace
}  // namespace korvane
