/*
 * Drives the overflow chain of the work lists: a point pushed onto a full band stack goes to the
 * near spill, then to the far spill, which is compacted when full and drops the pixel with a bell
 * if that frees no room. Compaction is then checked alone against hand-set done maps, including
 * the edges of bytes and of the screen. The last part pops the spill lists for a pair of bands
 * from a table of cases. The lists read the raster's done map and ring through the scripted hooks,
 * so each test sets up the raster before the push or compaction that consults it.
 */
#include "strategies/work_lists.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "plot_fixture.hh"

namespace korvane {
namespace {

using testing::pixel_at;
using testing::ScriptedHooks;

// A distinct pixel for every n: the n-th pixel of the raster.
pixel_ref nth_pixel(int n)
{
    // Eight pixels to a byte: n = 5000 gives byte 625, bit 0, and n = 1023 gives byte 127, bit 7.
    return pixel_ref{static_cast<uint16_t>(n / 8), static_cast<uint8_t>(n % 8)};
}

work_entry entry_of(pixel_ref pixel, int color)
{
    return work_entry{pixel.byte_index, pixel.bit, static_cast<uint8_t>(color)};
}

bool same_entry(const work_entry& a, const work_entry& b)
{
    return a.byte_index == b.byte_index && a.bit == b.bit && a.color == b.color;
}

bool same_pixel(pixel_ref a, pixel_ref b)
{
    return a.byte_index == b.byte_index && a.bit == b.bit;
}

void clear_done(PlotRaster& raster, pixel_ref pixel)
{
    // The complement is computed as an int, hence the cast back to a byte; the other seven pixels
    // of the byte keep their state.
    raster.done_map[pixel.byte_index] &= static_cast<uint8_t>(~bit_mask[pixel.bit]);
}

class WorkListsTest : public ::testing::Test {
protected:
    WorkListsTest() { lists->clear_band_stacks(); }

    void fill_band(int16_t code)
    {
        // The limits are highest indices, not counts, so the loop includes the limit: 1024 pushes
        // leave the top at 1023.
        for (int n = 0; n <= band_stack_limit; ++n)
            lists->push_point(code, nth_pixel(n));
    }
    // Writes the array and its top index directly, so the list is full without any push having
    // run. The two must be set together, because the top index alone says how much of the array is
    // in use.
    void fill_near_spill(int16_t code)
    {
        for (int n = 0; n <= near_spill_limit; ++n)
            lists->near_spill[n] = entry_of(nth_pixel(n), code);
        lists->near_spill_top = near_spill_limit;
    }
    void fill_far_spill(int16_t code)
    {
        // Starting at pixel 1000 makes an entry's place readable from its pixel: place n holds
        // pixel 1000 + n.
        for (int n = 0; n <= far_spill_limit; ++n)
            lists->far_spill[n] = entry_of(nth_pixel(1000 + n), code);
        lists->far_spill_top = far_spill_limit;
    }

    std::unique_ptr<PlotRaster> raster = std::make_unique<PlotRaster>();
    ScriptedHooks hooks;
    // Built from the raster and the hooks, so it has to be declared after both: members are
    // initialised in the order of their declaration.
    std::unique_ptr<WorkLists> lists = std::make_unique<WorkLists>(*raster, hooks);
};

TEST_F(WorkListsTest, ABandStackHolds1024AndThePointPushOverflowsToNearSpill)
{
    const int16_t code = 6;
    fill_band(code);
    EXPECT_EQ(lists->top_of_band(code), band_stack_limit);
    EXPECT_EQ(lists->near_spill_top, -1);

    // The 1025th push for this band: the stack must stay as it is and the new pixel must land at
    // the bottom of the near spill.
    lists->push_point(code, nth_pixel(5000));
    EXPECT_EQ(lists->top_of_band(code), band_stack_limit);
    ASSERT_EQ(lists->near_spill_top, 0);
    EXPECT_TRUE(same_entry(lists->near_spill[0], entry_of(nth_pixel(5000), code)));
    EXPECT_EQ(lists->far_spill_top, -1);
    // Looking at the next pixel must not remove it, so the pop that follows has to return the same
    // one.
    EXPECT_TRUE(same_pixel(lists->next_in_band(code), nth_pixel(band_stack_limit)));
    EXPECT_TRUE(same_pixel(lists->pop_band(code), nth_pixel(band_stack_limit))) << "newest first";
    EXPECT_TRUE(same_pixel(lists->next_in_band(code), nth_pixel(band_stack_limit - 1)));
}

TEST_F(WorkListsTest, TheSeedPushOverflowsStraightToFarSpill)
{
    const int16_t code = 16;
    // One push more than the stack holds; the last one, pixel 1024, is the one that must spill.
    // The near spill is still empty here, which shows that a seed passes it by even when it has
    // room.
    for (int n = 0; n <= band_stack_limit + 1; ++n)
        lists->push_seed(code, nth_pixel(n));
    EXPECT_EQ(lists->top_of_band(code), band_stack_limit);
    EXPECT_EQ(lists->near_spill_top, -1);
    ASSERT_EQ(lists->far_spill_top, 0);
    EXPECT_TRUE(same_entry(lists->far_spill[0], entry_of(nth_pixel(band_stack_limit + 1), code)));
}

TEST_F(WorkListsTest, WithBandAndNearSpillFullThePointGoesToFarSpill)
{
    const int16_t code = 3;
    fill_band(code);
    for (int n = 0; n <= near_spill_limit; ++n)
        lists->push_point(code, nth_pixel(2000 + n));
    ASSERT_EQ(lists->near_spill_top, near_spill_limit);
    EXPECT_EQ(lists->far_spill_top, -1);

    lists->push_point(code, nth_pixel(9000));
    EXPECT_EQ(lists->near_spill_top, near_spill_limit);
    ASSERT_EQ(lists->far_spill_top, 0);
    EXPECT_TRUE(same_entry(lists->far_spill[0], entry_of(nth_pixel(9000), code)));
}

TEST_F(WorkListsTest, AFullFarSpillIsCompactedBeforeThePush)
{
    raster->done_map.fill(0xFF);  // every waiting pixel's neighbours are calculated
    fill_band(2);
    fill_near_spill(2);
    fill_far_spill(2);
    // Copied before the push, because the first removal moves this entry from the top to place 0.
    const work_entry old_top = lists->far_spill[far_spill_limit];

    lists->push_point(2, nth_pixel(9000));

    // Each removal pulls the top entry down into the tested place, where it is not tested
    // again, so one pass over 10922 settled entries removes 5461 of them.
    ASSERT_EQ(lists->far_spill_top, 5461);
    EXPECT_TRUE(same_entry(lists->far_spill[0], old_top));
    EXPECT_TRUE(same_entry(lists->far_spill[5461], entry_of(nth_pixel(9000), 2)));
    // Place 5462 was emptied when its entry was pulled down to place 5459, after 5459 removals.
    // Place 5461 was emptied as well, but the push has reused it.
    EXPECT_EQ(lists->far_spill[5462].color, taken_mark);
    EXPECT_EQ(hooks.bells, 0);
}

TEST_F(WorkListsTest, WhenCompactionFreesNothingThePixelIsDroppedWithTheBell)
{
    // Nothing is calculated, so every entry has an uncalculated neighbour on the screen.
    fill_band(2);
    fill_near_spill(2);
    fill_far_spill(2);
    // A copy of the whole array, so that the comparison below catches a changed order as well as a
    // lost or overwritten entry.
    const auto far_before = std::make_unique<decltype(lists->far_spill)>(lists->far_spill);

    lists->push_point(2, nth_pixel(9000));

    EXPECT_EQ(hooks.bells, 1);
    EXPECT_EQ(lists->far_spill_top, far_spill_limit);
    EXPECT_EQ(lists->near_spill_top, near_spill_limit);
    EXPECT_EQ(lists->top_of_band(2), band_stack_limit);
    EXPECT_TRUE(std::equal(far_before->begin(), far_before->end(), lists->far_spill.begin(), same_entry));
}

TEST_F(WorkListsTest, CompactionRemovesOnlyEntriesWithEveryNeighbourCalculated)
{
    raster->done_map.fill(0xFF);
    const pixel_ref kept_a = pixel_at(100, 100);
    const pixel_ref removed = pixel_at(200, 150);
    const pixel_ref kept_c = pixel_at(300, 200);
    const pixel_ref top = pixel_at(400, 300);
    // One uncalculated neighbour is enough to keep an entry, and diagonal ones count: kept_a has
    // its gap straight above, kept_c at a corner.
    clear_done(*raster, pixel_at(100, 99));   // above kept_a
    clear_done(*raster, pixel_at(301, 201));  // below right of kept_c
    const work_entry entries[] = {entry_of(kept_a, 4), entry_of(removed, 5), entry_of(kept_c, 6), entry_of(top, 7)};
    std::copy(std::begin(entries), std::end(entries), lists->far_spill.begin());
    lists->far_spill_top = 3;

    lists->compact_far_spill();

    // Removing place 1 pulls the entry at place 3 down into it and lowers the top from 3 to 2, so
    // the order of the list is not preserved.
    ASSERT_EQ(lists->far_spill_top, 2);
    EXPECT_TRUE(same_entry(lists->far_spill[0], entries[0]));
    EXPECT_TRUE(same_entry(lists->far_spill[1], entries[3])) << "the top entry takes the removed one's place";
    EXPECT_TRUE(same_entry(lists->far_spill[2], entries[2]));
    EXPECT_EQ(lists->far_spill[3].color, taken_mark);
}

// Compaction steps to a neighbour without carrying into the next byte and without wrapping
// into the screen; such neighbours count as calculated.
struct OutOfRangeCase {
    std::string name;
    uint16_t last_byte;
    pixel_ref entry;
    std::vector<pixel_ref> uncalculated;  // what a carry or a looser range test would look at
};

void PrintTo(const OutOfRangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class CompactionOutOfRange : public ::testing::TestWithParam<OutOfRangeCase> {};

TEST_P(CompactionOutOfRange, NeighbourCountsAsSettled)
{
    const OutOfRangeCase& c = GetParam();
    auto raster = std::make_unique<PlotRaster>();
    raster->last_byte = c.last_byte;
    // Bytes after last_byte stay uncalculated. With 350 rows, the pixel below (100, 349) would be
    // in byte 28012, past 27999 but still within the array, so a test against the array's size
    // would find it uncalculated and keep the entry.
    std::fill_n(raster->done_map.begin(), c.last_byte + 1, 0xFF);
    for (pixel_ref pixel : c.uncalculated)
        clear_done(*raster, pixel);
    ScriptedHooks hooks;
    auto lists = std::make_unique<WorkLists>(*raster, hooks);
    const work_entry top = entry_of(pixel_at(320, 200), 9);  // the top entry is never tested
    lists->far_spill[0] = entry_of(c.entry, 9);
    lists->far_spill[1] = top;
    lists->far_spill_top = 1;

    lists->compact_far_spill();

    ASSERT_EQ(lists->far_spill_top, 0);
    EXPECT_TRUE(same_entry(lists->far_spill[0], top));
}

// Column 96 is bit 0 and column 103 is bit 7 of the same byte, so the listed pixels lie just
// across the byte's edge. Above row 0, byte 12 - 80 becomes 65468 as a 16-bit index, which is
// beyond last_byte.
INSTANTIATE_TEST_SUITE_P(
    Edges, CompactionOutOfRange,
    ::testing::Values(
        OutOfRangeCase{"bit_0", 38399, pixel_at(96, 100), {pixel_at(95, 99), pixel_at(95, 100), pixel_at(95, 101)}},
        OutOfRangeCase{"bit_7", 38399, pixel_at(103, 100), {pixel_at(104, 99), pixel_at(104, 100), pixel_at(104, 101)}},
        OutOfRangeCase{"first_row_wraps_above_last_byte", 38399, pixel_at(100, 0), {}},
        OutOfRangeCase{"last_row_of_350", 27999, pixel_at(100, 349), {}}),
    [](const auto& info) { return info.param.name; });

// A spill list from bottom to top, popped for a pair.
struct PopCase {
    std::string name;
    std::vector<int> colors;
    int16_t band_a;
    int16_t band_b;
    int16_t full_band;  // 0: none
    // Either the colour code of the entry taken, or empty_list or blocked_by_full_band when none
    // was.
    int16_t result;
    int taken;  // index of the entry taken, -1: none
    int16_t top_after;
    // Entries are moved from the top of the list downwards, so two of the same colour would have
    // to be named here with the higher index first.
    std::vector<int> moved;  // indices of the entries sorted back onto their band stacks
};

void PrintTo(const PopCase& c, std::ostream* out)
{
    *out << c.name;
}

// In the first case the pop starts at the top, moves colour 5 to its band stack, then takes colour
// 7 at index 1 and leaves the top at 0. With band 5 full, the same list is blocked at its first
// step and stays untouched.
const PopCase pop_cases[] = {
    {"moves_what_lies_above_the_pair", {3, 7, 5}, 7, 8, 0, 7, 1, 0, {2}},
    {"blocked_by_a_full_band_stack", {3, 7, 5}, 7, 8, 5, blocked_by_full_band, -1, 2, {}},
    {"nothing_of_the_pair", {3, 5, 9}, 7, 8, 0, empty_list, -1, -1, {0, 1, 2}},
    {"empty", {}, 7, 8, 0, empty_list, -1, -1, {}},
    {"second_of_the_pair", {4, 8}, 7, 8, 0, 8, 1, 0, {}},
    {"taken_entries_on_top_skipped", {7, taken_mark, taken_mark}, 7, 8, 0, 7, 0, -1, {}},
};

// Loads the list, pops it and checks every store the pop may touch.
template <typename List, typename Pop>
void check_pop(const PopCase& c, WorkLists& lists, List& list, int16_t& top, Pop pop)
{
    for (size_t i = 0; i < c.colors.size(); ++i)
        list[i] = entry_of(nth_pixel(100 + static_cast<int>(i)), c.colors[i]);
    // An empty list gets top -1.
    top = static_cast<int16_t>(c.colors.size()) - 1;
    if (c.full_band != 0)
        lists.band_top[c.full_band - 1] = band_stack_limit;
    // Taken after the full band is set, so that its forced top counts as the starting state and
    // not as a change made by the pop.
    const auto band_top_before = lists.band_top;

    const SpillPop popped = (lists.*pop)(c.band_a, c.band_b);

    EXPECT_EQ(popped.code, c.result);
    if (c.taken >= 0) {
        EXPECT_TRUE(same_pixel(popped.pixel, nth_pixel(100 + c.taken)));
        EXPECT_EQ(list[c.taken].color, taken_mark);
    }
    EXPECT_EQ(top, c.top_after);
    auto expected_band_top = band_top_before;
    for (int i : c.moved) {
        const int code = c.colors[i];
        EXPECT_EQ(list[i].color, taken_mark) << "entry " << i;
        // Bands are numbered from 1 but stored from 0. The increment gives the place where the
        // moved entry must lie and also builds up the tops compared below, so a move onto a wrong
        // band fails there.
        const work_entry& moved = lists.band_stack[code - 1][++expected_band_top[code - 1]];
        EXPECT_TRUE(same_pixel({moved.byte_index, moved.bit}, nth_pixel(100 + i))) << "entry " << i;
    }
    EXPECT_EQ(lists.band_top, expected_band_top);
    for (size_t i = 0; i < c.colors.size(); ++i) {
        const bool left_alone = static_cast<int>(i) != c.taken &&
                                std::find(c.moved.begin(), c.moved.end(), static_cast<int>(i)) == c.moved.end();
        if (left_alone) {
            EXPECT_EQ(list[i].color, c.colors[i]) << "entry " << i;
        }
    }
}

class SpillPopTest : public ::testing::TestWithParam<PopCase> {
protected:
    std::unique_ptr<PlotRaster> raster = std::make_unique<PlotRaster>();
    ScriptedHooks hooks;
    std::unique_ptr<WorkLists> lists = std::make_unique<WorkLists>(*raster, hooks);
};

TEST_P(SpillPopTest, NearSpill)
{
    check_pop(GetParam(), *lists, lists->near_spill, lists->near_spill_top, &WorkLists::pop_near_spill);
    EXPECT_EQ(lists->far_spill_top, -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpillPopTest, ::testing::ValuesIn(pop_cases),
                         [](const auto& info) { return info.param.name; });

TEST_F(WorkListsTest, FarSpillPopsLikeNearSpill)
{
    // One case is enough to show that this pop works on its own list and top index; the table is
    // run in full on the near spill.
    check_pop(pop_cases[0], *lists, lists->far_spill, lists->far_spill_top, &WorkLists::pop_far_spill);
    EXPECT_EQ(lists->near_spill_top, -1);
}

TEST_F(WorkListsTest, AnyBandPendingSeesEveryColourCode)
{
    EXPECT_EQ(lists->any_band_pending(), -1);
    // The codes include both ends of the range, 1 and 16. Each pixel is popped again before the
    // next code, so a pending answer can come only from the band under test.
    for (int16_t code : {1, 9, 16}) {
        lists->push_point(code, nth_pixel(code));
        EXPECT_EQ(lists->any_band_pending(), 1) << code;
        lists->pop_band(code);
        EXPECT_EQ(lists->any_band_pending(), -1) << code;
    }
}

}  // namespace
}  // namespace korvane
