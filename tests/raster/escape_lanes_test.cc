// The x87 kernel driven directly, with lane states built by hand at the edges of its tests,
// against the plain loop. Every lane must stop where the plain loop stops its orbit, and
// leave every other lane exactly where the plain loop has that orbit after its n steps; at
// its checkpoints it must find exactly the orbits that come back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "raster/escape_count.hh"
#include "raster/escape_lanes.hh"

namespace korvane {
namespace {

// The 80 bits of an extended value, so that NaNs and signed zeros compare too.
std::array<unsigned char, 10> bits_of(long double x)
{
    std::array<unsigned char, 10> bits{};
    std::memcpy(bits.data(), &x, bits.size());
    return bits;
}

// Where the kernel must stop an orbit that may run to limit: where the plain loop has it
// escape before the limit, else at the limit, before the escape test there.
struct PlainStop {
    LaneEnd how;
    uint32_t n;
};
PlainStop plain_stop(const Orbit& orbit, uint32_t limit)
{
    Orbit rest = orbit;
    const uint32_t count = continue_orbit(rest, UINT32_MAX - 1, limit);
    return count < limit ? PlainStop{LaneEnd::escaped, count} : PlainStop{LaneEnd::at_limit, limit};
}

struct Lane {
    Orbit orbit;
    uint32_t limit;
};

// The plain loop's orbit after n steps, for an orbit that has not escaped before n.
Orbit plain_after(const Orbit& orbit, uint32_t n)
{
    Orbit rest = orbit;
    if (n != rest.n) {
        EXPECT_EQ(continue_orbit(rest, UINT32_MAX - 1, n), unfinished);
    }
    return rest;
}

void load(EscapeLanes& lanes, int lane, const Lane& state) { load_lane(lanes, lane, state.orbit, state.limit); }

// Lane `lane` of `lanes` holds `start` as far as the plain loop has it after the lane's n
// steps, and c and the limit untouched. Where the plain loop escapes at that n (the lane
// has yet to make its escape test there), the lane's z must escape there too.
void expect_lane_holds(const EscapeLanes& lanes, int lane, const Lane& start, const std::string& what)
{
    Orbit plain = start.orbit;
    if (lanes.n[lane] != plain.n) {
        const uint32_t count = continue_orbit(plain, UINT32_MAX - 1, lanes.n[lane]);
        if (count != unfinished) {
            EXPECT_EQ(count, lanes.n[lane]) << what << ": lane " << lane << " went on after escaping";
            Orbit held = lane_orbit(lanes, lane);
            EXPECT_EQ(continue_orbit(held, UINT32_MAX - 1, held.n), held.n) << what << ": z of lane " << lane;
            return;
        }
    }
    EXPECT_EQ(bits_of(lanes.zr[lane]), bits_of(plain.zr)) << what << ": zr of lane " << lane << " at n " << lanes.n[lane];
    EXPECT_EQ(bits_of(lanes.zi[lane]), bits_of(plain.zi)) << what << ": zi of lane " << lane << " at n " << lanes.n[lane];
    EXPECT_EQ(bits_of(lane_orbit(lanes, lane).cr), bits_of(start.orbit.cr)) << what;
    EXPECT_EQ(bits_of(lane_orbit(lanes, lane).ci), bits_of(start.orbit.ci)) << what;
    EXPECT_EQ(lanes.limit[lane], start.limit) << what;
}

Lane mandelbrot(long double cr, long double ci, uint32_t n, uint32_t limit)
{
    Orbit orbit = start_orbit(PlanePoint{cr, ci});
    if (n > 0) {
        EXPECT_EQ(continue_orbit(orbit, UINT32_MAX - 1, n), unfinished);
    }
    return Lane{orbit, limit};
}

// Values whose squares, rounded to 64 bits, add up to exactly 4; with x one step lower the
// sum is just below 4.
constexpr long double exact_x = 0x9.99999999999999ap-4L;  // 0.6
constexpr long double exact_y = 0xf.4355c0875488f49p-3L;
constexpr long double below_x = 0x9.999999999999999p-4L;
constexpr long double nan = std::numeric_limits<long double>::quiet_NaN();
constexpr long double infinity = std::numeric_limits<long double>::infinity();

// An inside orbit (an attracting fixed point) with a limit far away: it never stops first.
// With ci of 80 bits, or a double: where every lane's ci is a double the kernel runs its
// other loop.
const Lane companions[] = {mandelbrot(-0.1L, 0.1L, 0, uint32_t{1} << 21), mandelbrot(-0.1L, 0.1, 0, uint32_t{1} << 21)};

std::string where(const char* name, int lane, bool double_companions)
{
    return std::string(name) + " in lane " + std::to_string(lane) +
           (double_companions ? ", companions with a double ci" : "");
}

// Companions in every lane but one, which holds the state under test.
EscapeLanes lanes_beside(const Lane& companion, int lane, const Orbit& orbit, uint32_t limit,
                         const Checkpoints& checkpoints = {})
{
    EscapeLanes lanes{};
    for (int other = 0; other < EscapeLanes::size; ++other)
        load(lanes, other, companion);
    load_lane(lanes, lane, orbit, limit, checkpoints);
    return lanes;
}

void expect_companions_hold(const EscapeLanes& lanes, int lane, const Lane& companion, const std::string& what)
{
    for (int other = 0; other < EscapeLanes::size; ++other) {
        if (other != lane)
            expect_lane_holds(lanes, other, companion, what);
    }
}

struct LaneCase {
    const char* name;
    Lane lane;
};

// Most cases have a ci of 80 bits; those with a double ci take the kernel's other way of
// adding it.
const uint32_t slow_escape = escape_count(-0.75L, 0.01L, 100000);  // about 300 steps

const LaneCase lane_cases[] = {
    {"s exactly 4 on entry", {Orbit{exact_x, exact_y, 0.1L, 0.2L, 20}, 100}},
    {"s exactly 4 on entry, the other way round", {Orbit{exact_y, -exact_x, 0.1L, 0.2L, 20}, 100}},
    {"s exactly 4 on entry, c = 2", {Orbit{2, 0, 2, 0, 0}, 100}},
    {"s just below 4 on entry, then escaping", {Orbit{below_x, exact_y, 0, 0, 20}, 100}},
    {"s exactly 4 after one step", {Orbit{0, 0, exact_x, exact_y, 33}, 100}},
    {"s exactly 4 after one step, c = -2 staying at 4", {Orbit{0, 0, -2, 0, 13}, 100}},
    {"s just below 4 after one step, then escaping", {Orbit{0, 0, below_x, exact_y, 33}, 100}},
    {"s exactly 4 at the limit, left to the caller", {Orbit{0, 2, 0.3L, 0, 40}, 40}},
    {"s exactly 4 one step after the limit", {Orbit{0, 0, exact_x, exact_y, 40}, 40}},
    {"s exactly 4 one step before the limit", {Orbit{0, 0, exact_x, exact_y, 39}, 41}},
    {"the limit on entry", {Orbit{0, 0, -1, 0, 40}, 40}},
    {"the limit after the first dozen steps", mandelbrot(-0.1L, 0.1L, 12, 200)},
    {"the limit of a period-2 orbit", mandelbrot(-1, 0, 12, 13)},
    {"a pause of 65536 steps", mandelbrot(-0.1L, 0.1L, 1000, 1000 + steps_between_stop_tests)},
    {"a slow escape", mandelbrot(-0.75L, 0.01L, 12, 100000)},
    {"a slow escape at exactly the limit", mandelbrot(-0.75L, 0.01L, 12, slow_escape)},
    {"a slow escape one step after the limit", mandelbrot(-0.75L, 0.01L, 12, slow_escape - 1)},
    {"s exactly 4 after one step, c = 2i, a double", {Orbit{0, 0, 0, 2, 7}, 100}},
    {"the limit after the first dozen steps, ci a double", mandelbrot(-0.1L, 0.1, 12, 200)},
    {"a slow escape, ci a double", mandelbrot(-0.75L, 0.01, 12, 100000)},
    {"NaN never escapes", {Orbit{nan, 0, 0, 0, 5}, 30}},
    {"NaN in ci never escapes", {Orbit{0, 0, 0, nan, 5}, 30}},
    {"infinity escapes", {Orbit{infinity, 0, 0, 0, 5}, 30}},
};

class KernelLanes : public ::testing::TestWithParam<std::tuple<LaneCase, int, bool>> {};

TEST_P(KernelLanes, StopWhereThePlainLoopStops)
{
    const auto [lane_case, lane, double_companions] = GetParam();
    const std::string what = where(lane_case.name, lane, double_companions);
    const Lane& companion = companions[double_companions ? 1 : 0];
    EscapeLanes lanes = lanes_beside(companion, lane, lane_case.lane.orbit, lane_case.lane.limit);

    const LaneStop stopped = run_escape_lanes(lanes);
    const PlainStop plain = plain_stop(lane_case.lane.orbit, lane_case.lane.limit);
    ASSERT_EQ(stopped.lane, lane) << what;
    EXPECT_EQ(stopped.how, plain.how) << what;
    EXPECT_EQ(lanes.n[lane], plain.n) << what;
    if (stopped.how == LaneEnd::at_limit)
        expect_lane_holds(lanes, lane, lane_case.lane, what);
    expect_companions_hold(lanes, lane, companion, what);
}

INSTANTIATE_TEST_SUITE_P(Edges, KernelLanes,
                         ::testing::Combine(::testing::ValuesIn(lane_cases), ::testing::Range(0, EscapeLanes::size),
                                            ::testing::Bool()));

TEST(KernelLanes, GoOnWhereTheyWereWhenOneIsRefilled)
{
    // Orbits of every length in turn through the lanes, each stopped lane given the next: after
    // every return each lane must be where the plain loop has its orbit.
    std::vector<Lane> queue;
    for (const LaneCase& lane_case : lane_cases)
        queue.push_back(lane_case.lane);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> re(-2.1, 0.6);
    std::uniform_real_distribution<double> im(-1.2, 1.2);
    for (int i = 0; i < 200; ++i)
        queue.push_back(mandelbrot(re(random), im(random) + (i % 2) * 0x1p-60L, 0, 3000));

    EscapeLanes lanes{};
    std::array<Lane, EscapeLanes::size> started{};
    size_t next = 0;
    for (int lane = 0; lane < EscapeLanes::size; ++lane) {
        started[lane] = queue[next++];
        load(lanes, lane, started[lane]);
    }
    while (next < queue.size()) {
        const LaneStop stopped = run_escape_lanes(lanes);
        const Lane& start = started[stopped.lane];
        const std::string what = "orbit " + std::to_string(next) + ", lane " + std::to_string(stopped.lane);
        const PlainStop plain = plain_stop(start.orbit, start.limit);
        ASSERT_EQ(stopped.how, plain.how) << what;
        ASSERT_EQ(lanes.n[stopped.lane], plain.n) << what;
        for (int other = 0; other < EscapeLanes::size; ++other) {
            if (other != stopped.lane)
                expect_lane_holds(lanes, other, started[other], what);
        }
        started[stopped.lane] = queue[next++];
        load(lanes, stopped.lane, started[stopped.lane]);
    }
}

// Orbits queued behind the lanes: the kernel records each orbit that escapes or reaches
// end_count and gives its lane the next, until the queue is empty; then it returns at the
// first lane that stops, as without a queue.
struct QueueCase {
    const char* name;
    uint32_t fresh_limit;
    uint32_t end_count;
    bool ci_double;
};

class KernelQueue : public ::testing::TestWithParam<QueueCase> {};

TEST_P(KernelQueue, RecordsWhatThePlainLoopGivesAndRefills)
{
    const QueueCase c = GetParam();
    // The edge cases' first steps as Julia orbits, then quick, slow and inside orbits; the
    // results of each are written to its place, which runs backwards.
    std::vector<Orbit> queue;
    // A NaN ci is no double, so it cannot be queued among doubles.
    for (const LaneCase& lane_case : lane_cases) {
        Orbit orbit = lane_case.lane.orbit;
        orbit.n = 0;
        if (!(c.ci_double && std::isnan(orbit.ci)))
            queue.push_back(orbit);
    }
    std::mt19937 random(11);
    std::uniform_real_distribution<double> re(-2.1, 0.6);
    std::uniform_real_distribution<double> im(-1.2, 1.2);
    for (int i = 0; i < 300; ++i)
        queue.push_back(mandelbrot(re(random), im(random), 0, 0).orbit);
    for (Orbit& orbit : queue) {
        if (c.ci_double)
            orbit.ci = static_cast<double>(orbit.ci);
        else if (is_double(orbit.ci))
            orbit.ci += 0x1p-60L;
    }
    std::vector<uint32_t> places(queue.size());
    for (size_t i = 0; i < queue.size(); ++i)
        places[i] = static_cast<uint32_t>(queue.size() - 1 - i);
    const Escape unwritten{0xDEAD, 0xBEEF};
    std::vector<Escape> results(queue.size(), unwritten);

    EscapeLanes lanes{};
    queue_behind(lanes, queue, places, results, c.fresh_limit, UINT32_MAX, c.end_count);
    // The first lanes as the caller loads them; the kernel carries on from the rest.
    for (int lane = 0; lane < EscapeLanes::size; ++lane) {
        load_lane(lanes, lane, queue[lanes.next], c.fresh_limit);
        lanes.holds[lane] = lanes.next++;
    }
    const LaneStop stopped = run_escape_lanes(lanes);

    const uint32_t max_iter = c.end_count - 1;
    for (size_t i = 0; i < queue.size(); ++i) {
        const std::string what = std::string(c.name) + ", orbit " + std::to_string(i);
        const bool in_lane = std::find(std::begin(lanes.holds), std::end(lanes.holds), i) != std::end(lanes.holds);
        const PlainStop plain = plain_stop(queue[i], c.fresh_limit);
        const Escape& result = results[places[i]];
        if (in_lane || i >= lanes.next) {
            EXPECT_EQ(result.count, unwritten.count) << what << " is not done";
            continue;
        }
        ASSERT_TRUE(plain.how == LaneEnd::escaped || c.fresh_limit >= c.end_count) << what << " ended without a queue";
        const uint32_t count = plain.how == LaneEnd::escaped ? plain.n : c.end_count;
        EXPECT_EQ(result.count, count) << what;
        EXPECT_EQ(result.steps, std::min(count, max_iter)) << what;
    }
    // The queue ran out first, unless a lane stopped short of end_count for its caller.
    EXPECT_TRUE(lanes.next == lanes.queued || (c.fresh_limit < c.end_count && stopped.how == LaneEnd::at_limit))
        << c.name;
    for (int lane = 0; lane < EscapeLanes::size; ++lane) {
        const Lane start{queue[lanes.holds[lane]], c.fresh_limit};
        const std::string what = std::string(c.name) + ", lane " + std::to_string(lane);
        if (lane == stopped.lane) {
            const PlainStop plain = plain_stop(start.orbit, c.fresh_limit);
            EXPECT_EQ(stopped.how, plain.how) << what;
            EXPECT_EQ(lanes.n[lane], plain.n) << what;
            if (stopped.how == LaneEnd::escaped)
                continue;
        }
        expect_lane_holds(lanes, lane, start, what);
        EXPECT_EQ(lanes.ci_is_double[lane], c.ci_double ? 1 : 0) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Queues, KernelQueue,
                         ::testing::Values(QueueCase{"ci of 80 bits", 3001, 3001, false},
                                           QueueCase{"ci a double", 3001, 3001, true},
                                           QueueCase{"limit 1", 2, 2, true},
                                           QueueCase{"a limit short of the end", 300, 3001, false},
                                           QueueCase{"a limit short of the end, ci a double", 300, 3001, true}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The kernel's checkpoints, where the cycle check compares z with the z of the checkpoint
// before: what the lane holds, and how and where it must stop.
struct CheckpointCase {
    const char* name;
    Orbit orbit;
    uint32_t limit;
    Checkpoints checkpoints;
    LaneEnd how;
    uint32_t n;
    uint32_t next_checkpoint;  // after the stop
};

constexpr uint32_t top_checkpoint = uint32_t{1} << 31;

const CheckpointCase checkpoint_cases[] = {
    {"z back at the checkpoint's", {0.3L, 0.2L, -0.1L, 0.1L, 60}, 1000, {0.3L, 0.2L, 60}, LaneEnd::repeated, 60, 60},
    {"-0 and +0 alike", {0, 0.5L, -0.1L, 0.1L, 60}, 1000, {-0.0L, 0.5L, 60}, LaneEnd::repeated, 60, 60},
    {"zr alike, zi not", {0.3L, 0.2L, -0.1L, 0.1L, 60}, 61, {0.3L, 0.21L, 60}, LaneEnd::at_limit, 61, 120},
    {"zi alike, zr not", {0.3L, 0.2L, -0.1L, 0.1L, 60}, 61, {0.31L, 0.2L, 60}, LaneEnd::at_limit, 61, 120},
    {"zi alike, zr NaN", {nan, 0.2L, 0, 0, 60}, 61, {nan, 0.2L, 60}, LaneEnd::at_limit, 61, 120},
    {"zr alike, zi NaN", {0.3L, nan, 0, 0, 60}, 61, {0.3L, nan, 60}, LaneEnd::at_limit, 61, 120},
    {"the first checkpoint keeps z, the next finds it", {0, 0, 0, 0, 30}, 1000, {nan, nan, 60}, LaneEnd::repeated,
     120, 120},
    {"period 2 found over 60 steps", {0, 0, -1, 0, 0}, 1000, {nan, nan, 60}, LaneEnd::repeated, 120, 120},
    {"NaN never comes back", {nan, 0, 0, 0, 60}, 200, {nan, nan, 60}, LaneEnd::at_limit, 200, 240},
    {"a checkpoint at the limit, not back", {0, 0, 0, 0, 60}, 60, {nan, nan, 60}, LaneEnd::at_limit, 60, 120},
    {"a checkpoint at the limit, back", {0, 0, 0, 0, 60}, 60, {0, 0, 60}, LaneEnd::repeated, 60, 60},
    {"an escape at a checkpoint", {2, 0, 0, 0, 60}, 1000, {nan, nan, 60}, LaneEnd::escaped, 60, 120},
    {"the last checkpoint", {0, 0, -1, 0, top_checkpoint - 10}, top_checkpoint + 5, {nan, nan, top_checkpoint},
     LaneEnd::at_limit, top_checkpoint + 5, UINT32_MAX},
    {"no checkpoints", {0, 0, 0, 0, 0}, 300, {}, LaneEnd::at_limit, 300, UINT32_MAX},
};

class KernelCheckpoints : public ::testing::TestWithParam<std::tuple<CheckpointCase, int, bool>> {};

TEST_P(KernelCheckpoints, FindExactlyTheOrbitsThatComeBack)
{
    const auto [c, lane, double_companions] = GetParam();
    const std::string what = where(c.name, lane, double_companions);
    const Lane& companion = companions[double_companions ? 1 : 0];
    EscapeLanes lanes = lanes_beside(companion, lane, c.orbit, c.limit, c.checkpoints);

    const LaneStop stopped = run_escape_lanes(lanes);
    ASSERT_EQ(stopped.lane, lane) << what;
    EXPECT_EQ(stopped.how, c.how) << what;
    EXPECT_EQ(lanes.n[lane], c.n) << what;
    EXPECT_EQ(lanes.checkpoint[lane], c.next_checkpoint) << what;
    if (c.how != LaneEnd::escaped)
        expect_lane_holds(lanes, lane, Lane{c.orbit, c.limit}, what);
    if (c.next_checkpoint != c.checkpoints.next) {
        // The checkpoint passed last keeps z as it was there.
        const Orbit kept = plain_after(c.orbit, c.next_checkpoint == UINT32_MAX ? top_checkpoint : c.next_checkpoint / 2);
        EXPECT_EQ(bits_of(lanes.checked_zr[lane]), bits_of(kept.zr)) << what;
        EXPECT_EQ(bits_of(lanes.checked_zi[lane]), bits_of(kept.zi)) << what;
    }
    expect_companions_hold(lanes, lane, companion, what);
}

INSTANTIATE_TEST_SUITE_P(Edges, KernelCheckpoints,
                         ::testing::Combine(::testing::ValuesIn(checkpoint_cases), ::testing::Range(0, EscapeLanes::size),
                                            ::testing::Bool()));

// Runs the kernel with the x87 set to this control word, on an orbit that escapes at once.
void run_with_control_word(uint16_t control)
{
    uint16_t saved = 0;
    asm volatile("fnstcw %0" : "=m"(saved));
    asm volatile("fldcw %0" : : "m"(control));
    EscapeLanes lanes = lanes_beside(companions[0], 0, Orbit{2, 2, 2, 2, 0}, 30);
    run_escape_lanes(lanes);
    asm volatile("fldcw %0" : : "m"(saved));
}

// In a debug build the kernel refuses an x87 that would round otherwise than the plain loop.
TEST(KernelLanesDeathTest, RefuseAnotherPrecisionOrRounding)
{
    struct Case {
        const char* name;
        uint16_t control;
    };
    const Case cases[] = {{"53-bit precision", 0x027F}, {"24-bit precision", 0x007F}, {"rounding up", 0x0B7F},
                          {"rounding toward zero", 0x0F7F}};
    for (const Case& c : cases)
        EXPECT_DEBUG_DEATH(run_with_control_word(c.control), "x87_rounds_extended_to_nearest") << c.name;
    EXPECT_TRUE(x87_rounds_extended_to_nearest());
}

}  // namespace
}  // namespace korvane
