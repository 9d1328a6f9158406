// A batch must give every point exactly the count of the plain loop, for either set and
// with c at 80 bits, and must end when asked to.

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "raster/escape_count.hh"

namespace korvane {
namespace {

// The Julia set of a c inside the Mandelbrot set near its edge: inside points beside short
// and long escapes.
constexpr PlanePoint julia_c{-0.74L, 0.1L};

std::vector<PlanePoint> points_near_the_set(size_t count, uint32_t seed, bool julia = false)
{
    // Points around the set's edge mix quick escapes, slow escapes and inside points, so
    // the lanes stop at different times and are refilled often. Both parts carry bits
    // beyond a double's.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> re = julia ? std::uniform_real_distribution<double>(-1.6, 1.6)
                                                      : std::uniform_real_distribution<double>(-2.1, 0.6);
    std::uniform_real_distribution<double> im(-1.2, 1.2);
    std::uniform_real_distribution<double> fraction(0.0, 0.05);
    std::vector<PlanePoint> points(count);
    for (PlanePoint& p : points)
        p = PlanePoint{static_cast<long double>(re(random)) + fraction(random),
                       static_cast<long double>(im(random)) + fraction(random) * 0x1p-40L};
    return points;
}

std::vector<Escape> batch_escapes(const std::vector<PlanePoint>& points, const EscapeRules& rules)
{
    std::vector<Escape> results(points.size(), Escape{0xDEADBEEF, 0xDEADBEEF});
    EXPECT_TRUE(escape_counts(points, results, rules));
    return results;
}

// How the points' imaginary parts are held: with bits beyond a double's, as doubles (every
// row of the classic plots), or each alike by turns, which the kernel loops differently.
enum class Ci { extended, doubles, mixed };

struct BatchCase {
    size_t points;
    uint32_t max_iter;
    bool julia;
    Ci ci = Ci::extended;
};

class BatchCounts : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchCounts, EqualThePlainLoop)
{
    const BatchCase c = GetParam();
    std::vector<PlanePoint> points =
        points_near_the_set(c.points, static_cast<uint32_t>(c.points * 31 + c.max_iter), c.julia);
    for (size_t i = 0; i < points.size(); ++i) {
        if (c.ci == Ci::doubles || (c.ci == Ci::mixed && i % 3 == 0))
            points[i].im = static_cast<double>(points[i].im);
    }
    const std::optional<PlanePoint> julia = c.julia ? std::optional(julia_c) : std::nullopt;
    const std::vector<Escape> results = batch_escapes(points, EscapeRules{.max_iter = c.max_iter, .julia_c = julia});
    for (size_t i = 0; i < c.points; ++i) {
        Orbit orbit = start_orbit(points[i], julia);
        const uint32_t count = continue_orbit(orbit, c.max_iter);
        ASSERT_EQ(results[i].count, count) << "point " << i << " of " << c.points << ", limit " << c.max_iter;
        ASSERT_EQ(results[i].steps, std::min(count, c.max_iter));
    }
}

INSTANTIATE_TEST_SUITE_P(Batches, BatchCounts,
                         ::testing::Values(BatchCase{0, 256, false}, BatchCase{1, 256, false}, BatchCase{2, 256, false},
                                           BatchCase{3, 1, false}, BatchCase{7, 2, false}, BatchCase{512, 256, false},
                                           BatchCase{511, 4096, false}, BatchCase{64, 131072, false},
                                           BatchCase{1100, 1024, false}, BatchCase{300, 256, true},
                                           BatchCase{64, 100000, true}, BatchCase{512, 256, false, Ci::doubles},
                                           BatchCase{2, 256, false, Ci::doubles}, BatchCase{512, 4096, false, Ci::mixed},
                                           BatchCase{300, 1024, true, Ci::doubles}));

TEST(BatchCounts, TakeCAt80Bits)
{
    // Rounding c's imaginary part to a double moves these counts; the batch must not.
    const std::vector<PlanePoint> points = points_near_the_set(4000, 3);
    const std::vector<Escape> results = batch_escapes(points, EscapeRules{.max_iter = 4096});
    int moved_by_rounding = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const uint32_t count = escape_count(points[i].re, points[i].im, 4096);
        ASSERT_EQ(results[i].count, count) << "point " << i;
        moved_by_rounding += escape_count(points[i].re, static_cast<double>(points[i].im), 4096) != count;
    }
    EXPECT_GT(moved_by_rounding, 0);
}

TEST(CycleCheck, GivesThePlainCountsWithNoMoreSteps)
{
    // Inside points of the main cardioid and of a period-2 bulb repeat exactly after a while;
    // the points near the edge mostly escape and must get their exact counts.
    std::vector<PlanePoint> points = points_near_the_set(2000, 7);
    points.push_back({0.25L, 0.0});     // the cusp: converges so slowly it never repeats in time
    points.push_back({-1.0L, 0.0});     // period 2 at once
    points.push_back({-0.1L, 0.1});     // an attracting fixed point
    for (const uint32_t max_iter : {1u, 50u, 4096u}) {
        int shortened = 0;
        for (const PlanePoint& p : points) {
            const uint32_t count = escape_count(p.re, p.im, max_iter);
            const Escape escape = escape_with_cycle_check(start_orbit(p), max_iter);
            ASSERT_EQ(escape.count, count) << p.re << " " << p.im << ", limit " << max_iter;
            ASSERT_LE(escape.steps, std::min(count, max_iter));
            if (count > max_iter) {
                shortened += escape.steps < max_iter;
            } else {
                ASSERT_EQ(escape.steps, count);
            }
        }
        if (max_iter == 4096) {
            EXPECT_GT(shortened, 100) << "inside points should mostly be found by their cycles";
        }
    }
}

// Inside points whose cycles the cycle check finds where it looks: periods that divide
// the stretch between two checkpoints (60, 120, 240, ...) at the second of them, others in
// the windows after powers of two from 4096.
struct RepeatCase {
    const char* name;
    PlanePoint c;
    uint32_t max_iter;
    uint32_t steps;
};

constexpr PlanePoint period_11{-0.4936602474411842, -0.19450913612385845};        // repeats from step 169
constexpr PlanePoint late_period_11{0.16727607357417851, 0.56564533132514816};   // from step 56958
constexpr PlanePoint late_period_17{-0.7241200484580208, -0.18230756249039404};  // from step 87602

const RepeatCase repeat_cases[] = {
    {"z = 0 for ever: found at the second checkpoint", {0, 0}, 1000, 120},
    {"period 2 from the start", {-1, 0}, 1000, 120},
    {"found at the limit", {0, 0}, 120, 120},
    {"the limit one step before", {0, 0}, 119, 119},
    {"period 11, in the first window", period_11, 10000, 4096 + 11},
    {"period 11, the limit in the first window", period_11, 4100, 4100},
    {"period 11, the limit at the first window", period_11, 4096, 4096},
    {"period 11 from step 56958, in the window at 65536", late_period_11, 70000, 65536 + 11},
    {"period 17 from step 87602, in the window at 131072", late_period_17, 140000, 131072 + 17},
};

TEST(CycleCheck, FindsRepeatsWhereItLooks)
{
    for (const RepeatCase& c : repeat_cases) {
        const Escape escape = escape_with_cycle_check(start_orbit(c.c), c.max_iter);
        EXPECT_EQ(escape.count, inside_count(c.max_iter)) << c.name;
        EXPECT_EQ(escape.steps, c.steps) << c.name;
    }
}

TEST(CycleCheck, InABatchGivesTheSingleOrbitsEscapes)
{
    // Near the edge of either set at a low, a middling and a high limit, with the points
    // above among them, so that lanes meet checkpoints, windows and limits together.
    for (const bool julia : {false, true}) {
        std::vector<PlanePoint> points = points_near_the_set(600, 11, julia);
        for (const RepeatCase& c : repeat_cases)
            points.push_back(c.c);
        const std::optional<PlanePoint> c = julia ? std::optional(julia_c) : std::nullopt;
        for (const uint32_t max_iter : {50u, 4096u, 140000u}) {
            const std::vector<Escape> results =
                batch_escapes(points, EscapeRules{.max_iter = max_iter, .julia_c = c, .cycle_check = true});
            for (size_t i = 0; i < points.size(); ++i) {
                const Escape escape = escape_with_cycle_check(start_orbit(points[i], c), max_iter);
                ASSERT_EQ(results[i].count, escape.count) << "point " << i << (julia ? ", Julia" : "") << ", limit " << max_iter;
                ASSERT_EQ(results[i].steps, escape.steps) << "point " << i << (julia ? ", Julia" : "") << ", limit " << max_iter;
            }
        }
    }
}

TEST(BatchCounts, HandleTheBoundaryCasesOfTheLoop)
{
    // Escaping with s exactly 4 (c = 2 and c = -2, whose orbit stays at s = 4 for ever),
    // escaping at exactly the limit (c = 1: z1 = 2 with max_iter 1), and a point that never
    // escapes beside them.
    const std::vector<PlanePoint> points = {{2.0L, 0.0}, {-2.0L, 0.0}, {1.0L, 0.0}, {0.0L, 0.0}, {0.0L, 2.0}};
    std::vector<uint32_t> counts;
    for (const Escape& escape : batch_escapes(points, EscapeRules{.max_iter = 1}))
        counts.push_back(escape.count);
    EXPECT_EQ(counts, (std::vector<uint32_t>{0, 0, 1, inside_count(1), 0}));
}

TEST(BatchCounts, EscapeAtTheLimitInTheLanes)
{
    // A slow escape at exactly the limit, one step before and one after it, beside long
    // orbits, so that the lanes meet the limit with s >= 4 there.
    const PlanePoint slow{-0.75L, 0.01L};
    const uint32_t count = escape_count(slow.re, slow.im, 100000);
    const std::vector<PlanePoint> points = {slow, {-0.1L, 0.1L}, {-1, 0}, slow, {0.25L, 0}, slow};
    for (const uint32_t max_iter : {count - 1, count, count + 1}) {
        const std::vector<Escape> results = batch_escapes(points, EscapeRules{.max_iter = max_iter});
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(results[i].count, escape_count(points[i].re, points[i].im, max_iter)) << i << ", limit " << max_iter;
    }
}

TEST(StartOrbit, TakesZ0FromThePointAndCFromTheSet)
{
    const Orbit mandelbrot = start_orbit(PlanePoint{0.5L, -0.25L});
    const Orbit julia = start_orbit(PlanePoint{0.5L, -0.25L}, julia_c);
    EXPECT_TRUE(mandelbrot.zr == 0.5L && mandelbrot.zi == -0.25L && mandelbrot.cr == 0.5L && mandelbrot.ci == -0.25L);
    EXPECT_TRUE(julia.zr == 0.5L && julia.zi == -0.25L && julia.cr == julia_c.re && julia.ci == julia_c.im);
    EXPECT_EQ(mandelbrot.n, 0u);
    EXPECT_EQ(julia.n, 0u);
}

// Inside points where the set's bulbs meet: their orbits approach their cycles so slowly that
// they never repeat, and each takes all 2^30 steps, the batch minutes.
const std::vector<PlanePoint> deep_points = {{0.25L, 0}, {-0.75L, 0}, {-1.25L, 0}, {0.25L, 0}, {-0.75L, 0}};
constexpr uint32_t deepest_max_iter = uint32_t{1} << 30;

TEST(Stop, EndsABatchUnfinished)
{
    for (const size_t size : {size_t{1}, size_t{2}, deep_points.size()}) {
        const std::vector<PlanePoint> points(deep_points.begin(), deep_points.begin() + static_cast<ptrdiff_t>(size));
        for (const bool cycle_check : {false, true}) {
            std::atomic<bool> stop{true};
            std::vector<Escape> results(size);
            EXPECT_FALSE(escape_counts(points, results,
                                       EscapeRules{.max_iter = deepest_max_iter, .cycle_check = cycle_check, .stop = &stop}))
                << size << " points" << (cycle_check ? ", cycle check" : "");
        }
    }
}

TEST(Stop, ReachesDeepOrbitsFromOtherThreads)
{
    // Asked from another thread once the orbits are under way; without the kernel's pauses
    // the batch would run to its end, minutes later, and finish.
    for (const size_t size : {size_t{1}, deep_points.size()}) {
        const std::vector<PlanePoint> points(deep_points.begin(), deep_points.begin() + static_cast<ptrdiff_t>(size));
        for (const bool cycle_check : {false, true}) {
            std::atomic<bool> stop{false};
            std::vector<Escape> results(size);
            bool complete = true;
            std::thread batch([&] {
                complete = escape_counts(points, results,
                                         EscapeRules{.max_iter = deepest_max_iter, .cycle_check = cycle_check, .stop = &stop});
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            stop = true;
            batch.join();
            EXPECT_FALSE(complete) << size << " points" << (cycle_check ? ", cycle check" : "");
        }
    }
}

}  // namespace
}  // namespace korvane
