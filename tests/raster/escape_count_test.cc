// The paired kernel must give every point exactly the count of the plain loop.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/escape_count.hh"

namespace korvane {
namespace {

std::vector<PlanePoint> points_near_the_set(size_t count, uint32_t seed)
{
    // Points around the set's edge mix quick escapes, slow escapes and inside points, so
    // the two lanes stop at different times and are refilled often.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> re(-2.1, 0.6);
    std::uniform_real_distribution<double> im(-1.2, 1.2);
    std::uniform_real_distribution<double> fraction(0.0, 0.05);
    std::vector<PlanePoint> points(count);
    for (PlanePoint& p : points)
        p = PlanePoint{static_cast<long double>(re(random)) + fraction(random), im(random)};
    return points;
}

struct BatchCase {
    size_t points;
    uint32_t max_iter;
};

class PairedCounts : public ::testing::TestWithParam<BatchCase> {};

TEST_P(PairedCounts, EqualThePlainLoop)
{
    const BatchCase c = GetParam();
    const std::vector<PlanePoint> points = points_near_the_set(c.points, static_cast<uint32_t>(c.points * 31 + c.max_iter));
    std::vector<uint32_t> counts(c.points, 0xDEADBEEF);
    escape_counts(points, counts, c.max_iter);
    for (size_t i = 0; i < c.points; ++i)
        ASSERT_EQ(counts[i], escape_count(points[i].cr, points[i].ci, c.max_iter))
            << "point " << i << " of " << c.points << ", limit " << c.max_iter;
}

INSTANTIATE_TEST_SUITE_P(Batches, PairedCounts,
                         ::testing::Values(BatchCase{0, 256}, BatchCase{1, 256}, BatchCase{2, 256}, BatchCase{3, 1},
                                           BatchCase{7, 2}, BatchCase{512, 256}, BatchCase{511, 4096},
                                           BatchCase{64, 131072}));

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
            const uint32_t count = escape_count(p.cr, p.ci, max_iter);
            const Escape escape = escape_with_cycle_check(p.cr, p.ci, max_iter);
            ASSERT_EQ(escape.count, count) << p.cr << " " << p.ci << ", limit " << max_iter;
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

TEST(PairedCounts, HandleTheBoundaryCasesOfTheLoop)
{
    // Escaping with s exactly 4 (c = 2 and c = -2, whose orbit stays at s = 4 for ever),
    // escaping at exactly the limit (c = 1: z1 = 2 with max_iter 1), and a point that never
    // escapes beside them.
    const std::vector<PlanePoint> points = {{2.0L, 0.0}, {-2.0L, 0.0}, {1.0L, 0.0}, {0.0L, 0.0}, {0.0L, 2.0}};
    std::vector<uint32_t> counts(points.size());
    escape_counts(points, counts, 1);
    EXPECT_EQ(counts, (std::vector<uint32_t>{0, 0, 1, inside_count(1), 0}));
}

}  // namespace
}  // namespace korvane
