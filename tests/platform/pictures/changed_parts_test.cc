/*
 * Compares two pictures of one byte a pixel and checks which rectangles are reported as changed.
 * The picture is cut into bands, each band gives at most one rectangle in these cases, and
 * rectangles that meet with the same columns become one.
 */
#include "platform/pictures/changed_parts.hh"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

constexpr PixelSize size{16, 12};

struct Change {
    int x;
    int y;
};

// A 16 x 12 picture, bands of 4 rows ending on steps of 2, columns in fours.
TEST(ChangedParts, EachBandsChangesWidenedToTheGridAndJoinedDownwards)
{
    const PartGrid grid{4, 2, 4};
    struct Case {
        const char* name;
        std::vector<Change> changes;
        std::vector<PixelRect> parts;
    };
    // A part starts at the top of its band, even if only a lower row changed, and ends at the next
    // row step: a change in row 5 gives rows 4 and 5, one in row 3 gives rows 0 to 3. Only a part
    // that reaches its band's bottom can join the one below.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{5, 5}}, {{4, 4, 4, 2}}},
        {"the band's last row", {{5, 7}}, {{4, 4, 4, 4}}},
        {"two in a band: their columns and rows", {{1, 4}, {10, 6}}, {{0, 4, 12, 4}}},
        {"the right edge", {{15, 0}}, {{12, 0, 4, 2}}},
        {"bands apart", {{0, 0}, {0, 8}}, {{0, 0, 4, 2}, {0, 8, 4, 2}}},
        {"a column down every band: one part", {{6, 3}, {6, 7}, {6, 11}, {6, 0}}, {{4, 0, 4, 12}}},
        {"a band that ends early breaks the join", {{6, 0}, {6, 4}}, {{4, 0, 4, 2}, {4, 4, 4, 2}}},
        {"other columns below", {{6, 3}, {9, 7}}, {{4, 0, 4, 4}, {8, 4, 4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before(size_t{16} * 12, 1);
        std::vector<uint8_t> now = before;
        for (const Change& change : c.changes)
            now[static_cast<size_t>(change.y * 16 + change.x)] = 7;
        EXPECT_EQ(changed_parts(before, now, size, grid), c.parts);
    }
}

TEST(ChangedParts, WithNothingDrawnBeforeAllOfItIsOnePart)
{
    const std::vector<uint8_t> now(size_t{16} * 12, 1);
    EXPECT_EQ(changed_parts({}, now, size, {4, 2, 4}), (std::vector<PixelRect>{{0, 0, 16, 12}}));
}

// A last band shorter than the others ends with the picture.
TEST(ChangedParts, TheLastBandEndsWithThePicture)
{
    const std::vector<uint8_t> before(size_t{16} * 10, 1);
    std::vector<uint8_t> now = before;
    // Row 9 is the last of ten. Rounded up to a step of 4 the part would end at row 12, so it is
    // cut at 10 and is 2 rows high.
    now[9 * 16] = 2;
    EXPECT_EQ(changed_parts(before, now, {16, 10}, {4, 4, 4}), (std::vector<PixelRect>{{0, 8, 4, 2}}));
}

}  // namespace
}  // namespace korvane
