// The plan of a movie as tables: which keys, which frames from which keys at which scale,
// the limits between, the first and last frames, and the requests refused.

#include "movie/zoom_schedule.hh"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace korvane {
namespace {

// One expected frame of a movie. The frame's index is not kept, since it is the row's place in the
// list.
struct FrameRow {
    long double span;
    uint32_t max_iter;
    // The index of the widest key that is no wider than the frame. Key 0 is the movie's last view
    // and each next key is twice as wide, so this number never rises as the zoom goes in.
    uint32_t finer;
    // The frame's span divided by that key's span. With keys 1, 2 and 4 wide, a frame 2.83 wide
    // has finer 1 and scale 2.83 / 2 = 1.41.
    long double scale;
};

struct ScheduleCase {
    const char* what;
    ZoomRequest request;
    // From key 0, the narrowest, outwards.
    std::vector<KeyPicture> keys;
    std::vector<FrameRow> frames;  // every frame, first to last
};

// The 2.0L picks the long double root; a double's rounding would use up part of the 1e-15 allowed
// below.
const long double root2 = std::sqrt(2.0L);

TEST(ZoomSchedule, KeysAndFramesOfEachMovie)
{
    // A request reads span_from, span, seconds, fps, max_iter, max_iter_to; a last 0 keeps the
    // limit steady. Spans fall by equal ratios: 4 to 0.25 in 9 frames is 8 steps of 1 / root2. The
    // limit climbs the same way: 100 * 16^(1/8) = 141.4, rounded to 141. In the third movie key 1
    // is wider than the first frame, and its limit stays at 10 rather than falling further. With
    // no zoom the end limit, 70, holds throughout.
    const ScheduleCase cases[] = {
        {"two doublings, the first frame a key's view",
         {4, 1, 1, 5, 100, 0},
         {{0, 1, 100}, {1, 2, 100}, {2, 4, 100}},
         {{4, 100, 2, 1}, {2 * root2, 100, 1, root2}, {2, 100, 1, 1}, {root2, 100, 0, root2}, {1, 100, 0, 1}}},
        {"the limit doubling with each doubling of the zoom",
         {4, 0.25, 1, 9, 100, 1600},
         {{0, 0.25, 1600}, {1, 0.5, 800}, {2, 1, 400}, {3, 2, 200}, {4, 4, 100}},
         {{4, 100, 4, 1},
          {2 * root2, 141, 3, root2},
          {2, 200, 3, 1},
          {root2, 283, 2, root2},
          {1, 400, 2, 1},
          {root2 / 2, 566, 1, root2},
          {0.5, 800, 1, 1},
          {root2 / 4, 1131, 0, root2},
          {0.25, 1600, 0, 1}}},
        {"less than a doubling: the last key wider than the first frame",
         {4, 3, 1, 3, 10, 40},
         {{0, 3, 40}, {1, 6, 10}},
         {{4, 10, 0, 4.0L / 3}, {std::sqrt(12.0L), 20, 0, std::sqrt(4.0L / 3)}, {3, 40, 0, 1}}},
        {"the first frame between keys",
         {4, 1.5, 1, 2, 100, 0},
         {{0, 1.5, 100}, {1, 3, 100}, {2, 6, 100}},
         {{4, 100, 1, 4 / 3.0L}, {1.5, 100, 0, 1}}},
        {"no zoom: every frame is key 0",
         {4, 4, 1, 3, 50, 70},
         {{0, 4, 70}},
         {{4, 70, 0, 1}, {4, 70, 0, 1}, {4, 70, 0, 1}}},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ZoomSchedule schedule(c.request);
        // A wrong count ends the test here, because the lookups that follow would ask for keys the
        // schedule does not have.
        ASSERT_EQ(schedule.keys(), c.keys.size());
        for (const KeyPicture& expected : c.keys) {
            const KeyPicture key = schedule.key(expected.index);
            EXPECT_EQ(key.span, expected.span) << "key " << expected.index;
            EXPECT_EQ(key.max_iter, expected.max_iter) << "key " << expected.index;
        }
        ASSERT_EQ(schedule.frames(), c.frames.size());
        for (uint64_t k = 0; k < c.frames.size(); ++k) {
            SCOPED_TRACE(::testing::Message() << "frame " << k);
            const FrameRow& expected = c.frames[k];
            const MovieFrame frame = schedule.frame(k);
            EXPECT_EQ(frame.index, k);
            // EXPECT_NEAR compares doubles, hence the casts. Between 2 and 4 the margin is a
            // little over two steps of a double, so only rounding is forgiven.
            EXPECT_NEAR(static_cast<double>(frame.span), static_cast<double>(expected.span), 1e-15);
            EXPECT_EQ(frame.max_iter, expected.max_iter);
            EXPECT_EQ(frame.finer, expected.finer);
            EXPECT_NEAR(static_cast<double>(frame.scale), static_cast<double>(expected.scale), 1e-15);
            // A key frame is exactly its key's view, made from it alone.
            EXPECT_EQ(frame.is_key(), expected.scale == 1);
            if (frame.is_key()) {
                // Compared with no margin: a span worked out as a power could miss the key's own
                // in its last bits.
                EXPECT_EQ(frame.span, schedule.key(frame.finer).span);
            }
        }
        // The ends are the views asked for, to the last bit.
        EXPECT_EQ(schedule.frame(0).span, c.request.span_from);
        EXPECT_EQ(schedule.frame(schedule.frames() - 1).span, c.request.span);
    }
}

// A long dive: the keys reach the first frame, the rate is steady, the frames in order of
// their keys, the last frame key 0's view. When the first frame is a key's view too, every
// frame whose place is a whole number of doublings is made from its key alone.
TEST(ZoomSchedule, ALongDiveIsSteadyAndEndsOnItsLastKey)
{
    struct Case {
        long double span;
        // log2(4 / 4e-12) is 39.86, so key 40 is the first as wide as 4, which makes 41 keys. From
        // 2^-40, key 42 is exactly 4 wide, which makes 43.
        uint32_t keys;
        // Six doublings take 257 steps, and 1799 / 257 = 7. For 4e-12 only the last frame counts.
        uint32_t key_frames;  // after the first
    };
    // 2^-40 of 4 is 42 doublings over 1799 steps, whole every 257 of them; 1e-12 of 4 is none.
    for (const Case& c : {Case{4e-12L, 41, 1}, Case{0x1p-40L, 43, 7}}) {
        SCOPED_TRACE(static_cast<double>(c.span));
        const ZoomRequest request{4, c.span, 60, 30, 256, 65536};
        const ZoomSchedule schedule(request);
        ASSERT_EQ(schedule.frames(), 1800u);
        const uint32_t keys = schedule.keys();
        EXPECT_EQ(keys, c.keys);
        EXPECT_GE(schedule.key(keys - 1).span, request.span_from);
        // The key before the widest must fall short of the first frame, or one key more than
        // needed would be planned.
        EXPECT_LT(schedule.key(keys - 2).span, request.span_from);
        // 1800 frames have 1799 steps between them. For 4e-12 each frame is about 0.985 times as
        // wide as the one before.
        const long double rate = std::pow(c.span / 4, 1.0L / 1799);
        uint32_t key_frames = 0;
        for (uint64_t k = 1; k < schedule.frames(); ++k) {
            const MovieFrame before = schedule.frame(k - 1);
            const MovieFrame frame = schedule.frame(k);
            EXPECT_NEAR(static_cast<double>(frame.span / before.span), static_cast<double>(rate), 1e-12);
            EXPECT_LE(frame.finer, before.finer);
            EXPECT_GE(frame.max_iter, before.max_iter);
            // Under 1 the frame would be narrower than its finer key; at 2 the next key out would
            // be the finer one.
            EXPECT_GE(frame.scale, 1);
            EXPECT_LT(frame.scale, 2);
            if (frame.is_key()) {
                ++key_frames;
                EXPECT_EQ(frame.span, schedule.key(frame.finer).span);
                EXPECT_EQ(frame.max_iter, schedule.key(frame.finer).max_iter);
            }
        }
        EXPECT_EQ(key_frames, c.key_frames);
        const MovieFrame last = schedule.frame(schedule.frames() - 1);
        EXPECT_TRUE(last.is_key());
        EXPECT_EQ(last.finer, 0u);
        EXPECT_EQ(last.max_iter, 65536u);
        EXPECT_EQ(schedule.frame(0).max_iter, 256u);
    }
}

TEST(ZoomSchedule, FramesAreTheNearestWholeNumber)
{
    struct Case {
        double seconds;
        double fps;
        uint64_t frames;
    };
    // Halves go up: 1.5 * 25 = 37.5 gives 38, while 0.1 * 24 = 2.4 gives 2. Counts too small for a
    // movie are returned as they are, and zoom_fault refuses them. 1e30 seconds would overflow a
    // uint64_t, so the count stops at one above the limit.
    const Case cases[] = {{60, 30, 1800}, {1.5, 25, 38}, {0.1, 24, 2}, {0.02, 24, 0}, {1, 29.97, 30},
                          {10, 23.976, 240}, {0.7, 5, 4}, {1e30, 30, most_movie_frames + 1}};
    for (const Case& c : cases)
        EXPECT_EQ(frame_count(c.seconds, c.fps), c.frames) << c.seconds << " s at " << c.fps;
}

TEST(ZoomSchedule, RequestsThatMakeNoMovieAreRefused)
{
    const ZoomRequest good{4, 1e-3L, 2, 30, 1000, 0};
    // The base must pass by itself, or the faults below could come from it and not from the field
    // each case changes.
    ASSERT_EQ(zoom_fault(good), "");
    struct Case {
        ZoomRequest request;
        const char* fault;
    };
    // Changes a copy of the good request, so each case has a single fault and leaves the next one
    // untouched.
    const auto with = [&good](auto change) {
        ZoomRequest request = good;
        change(request);
        return request;
    };
    // NAN compares false with every number, so a test for span <= 0 alone would let it through.
    // 0.04 * 30 = 1.2 rounds to 1 frame, one short of the least. The last case is 2^30 + 1, the
    // first limit refused.
    const Case cases[] = {
        {with([](ZoomRequest& r) { r.span = 8; }), "--span 8 is wider than --span-from 4: a movie zooms in"},
        {with([](ZoomRequest& r) { r.span = 0; }), "--span must be a finite number above 0"},
        {with([](ZoomRequest& r) { r.span = NAN; }), "--span must be a finite number above 0"},
        {with([](ZoomRequest& r) { r.span_from = -4; }), "--span-from must be a finite number above 0"},
        {with([](ZoomRequest& r) { r.seconds = 0; }), "--seconds must be a finite number above 0"},
        {with([](ZoomRequest& r) { r.fps = 0; }), "--fps must be a finite number above 0"},
        {with([](ZoomRequest& r) { r.fps = INFINITY; }), "--fps must be a finite number above 0"},
        {with([](ZoomRequest& r) { r.seconds = 0.04; }),
         "--seconds 0.04 at --fps 30 make 1 frames: a movie needs at least 2"},
        {with([](ZoomRequest& r) { r.seconds = 1e9; }), "--seconds 1e+09 at --fps 30 make more than 10000000 frames"},
        {with([](ZoomRequest& r) { r.max_iter = 0; }), "--max-iter must be 1..1073741824"},
        {with([](ZoomRequest& r) { r.max_iter_to = (1u << 30) + 1; }), "--max-iter-to must be 1..1073741824"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zoom_fault(c.request), c.fault);
}

}  // namespace
}  // namespace korvane
