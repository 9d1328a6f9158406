// The lanes that step pixels' differences side by side: each lane's values those of the step
// written out for one pixel, its events exactly at their edges, and AVX2's lanes SSE2's bit for
// bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "deep/perturbation_lanes.hh"

namespace korvane {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One lane's step as written, for one pixel: the event, or the next w. A plain lane given
// rebase_to rebases itself onto that orbit, whose first value is 0.
struct Alone {
    // In a scaled lane the true difference is s * w; in a plain lane w is the difference itself.
    double wr;
    double wi;
    // Points at the current orbit value, a real and an imaginary double, so one step moves it by
    // 2.
    const double* z;
    const double* rebase_to = nullptr;
};
// Returns true on an event and then leaves the lane as it was. The results are compared for
// equality with the lanes' own, so the order of the operations matters: regrouping a sum could
// change the last bit.
bool step_one(Alone& lane, double s, double dr, double di, double low, double high, bool scaled)
{
    const double dz_re = scaled ? s * lane.wr : lane.wr;
    const double dz_im = scaled ? s * lane.wi : lane.wi;
    const double z_re = lane.z[0] + dz_re;
    const double z_im = lane.z[1] + dz_im;
    const double norm = z_re * z_re + z_im * z_im;
    const double dz_norm = dz_re * dz_re + dz_im * dz_im;
    // Written as a negation so that a NaN in the orbit, for which each comparison is false, also
    // counts as an event.
    if (!(norm < 4))
        return true;
    // Strict on purpose: at an orbit value of 0, z equals dz and nothing is gained by rebasing.
    if (norm < dz_norm) {
        if (scaled || lane.rebase_to == nullptr)
            return true;
        // Rebases and steps at once. Against an orbit value of 0 the whole of z is the difference,
        // so the next one is z^2 + d, and it belongs to the orbit's second value, at rebase_to +
        // 2.
        lane.wr = (z_re * z_re - z_im * z_im) + dr;
        lane.wi = (z_re * z_im + z_im * z_re) + di;
        lane.z = lane.rebase_to + 2;
        return false;
    }
    // The bounds are tested on w before the step, so a w that leaves them in this step is caught
    // at the next.
    const double larger = std::max(std::fabs(lane.wr), std::fabs(lane.wi));
    if (scaled && (larger > high || larger < low))
        return true;
    // With Z the orbit value, (Z + dz)^2 - Z^2 = (2Z + dz) dz, and t is that factor, Z + z. For Z
    // = 0.5 and dz = 0.1, t is 1.1 and the product 0.11, which is 0.36 - 0.25 without the
    // cancellation.
    const double t_re = lane.z[0] + z_re;
    const double t_im = lane.z[1] + z_im;
    const double next_re = (t_re * lane.wr - t_im * lane.wi) + dr;
    const double next_im = (t_re * lane.wi + t_im * lane.wr) + di;
    lane.wr = next_re;
    lane.wi = next_im;
    lane.z += 2;
    return false;
}

// An orbit that stays bounded (c inside the set), and lanes at random places on it with
// random differences, some of which escape or rebase on the way.
struct Scene {
    // The lanes point into this buffer, so it must not grow once they are placed. Moving a Scene
    // keeps the pointers good, but a copy's lanes would still point into the original's orbit.
    std::vector<double> orbit;
    WideLanes lanes{};
};

Scene scene(uint32_t seed, bool scaled)
{
    Scene scene;
    double re = 0;
    double im = 0;
    // Lanes start below value 10000, so a run of 5000 steps ends well before the orbit's 20000
    // values do.
    for (int m = 0; m < 20000; ++m) {
        scene.orbit.push_back(re);
        scene.orbit.push_back(im);
        // Held back so that im is still computed from the old re.
        const double next = re * re - im * im - 0.12;
        im = 2 * re * im + 0.74;
        re = next;
    }
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int lane = 0; lane < WideLanes::size; ++lane) {
        // Sizes run from 1 down to 2^-39, so that some lanes meet an event early and others go on
        // for long.
        const double size = std::ldexp(1.0, -static_cast<int>(random() % 40));
        scene.lanes.wr[lane] = unit(random) * size;
        scene.lanes.wi[lane] = unit(random) * size;
        scene.lanes.dr[lane] = unit(random) * size * 1e-3;
        scene.lanes.di[lane] = unit(random) * size * 1e-3;
        scene.lanes.s[lane] = scaled ? std::ldexp(1.0, -static_cast<int>(random() % 8)) : 1;
        // Far outside the sizes drawn here; the bounds themselves are tested in
        // EventsComeExactlyAtTheirEdges.
        scene.lanes.low[lane] = 0x1p-500;
        scene.lanes.high[lane] = 0x1p1000;
        scene.lanes.z[lane] = scene.orbit.data() + 2 * (random() % 10000);
        // Half the plain lanes rebase themselves, onto the same orbit's start.
        const bool rebases_here = !scaled && lane % 2 == 1;
        scene.lanes.rebases_here[lane] = rebases_here ? -1 : 0;
        scene.lanes.rebase_to[lane] = rebases_here ? scene.orbit.data() : nullptr;
    }
    return scene;
}

LanesStop run(WideLanes& lanes, uint32_t budget, bool scaled, LanesUnit unit)
{
    return scaled ? run_scaled_lanes(lanes, budget, unit) : run_plain_lanes(lanes, budget, unit);
}

// Runs the lanes first, then replays each one alone for the number of steps they report. No
// replayed step may have an event, the values must end equal, and one further step shows which
// lanes should have stopped the run.
TEST(PerturbationLanes, EachLaneStepsAsThePixelAloneWould)
{
    bool any_rebased = false;
    for (const bool scaled : {false, true}) {
        for (uint32_t seed = 0; seed < 20; ++seed) {
            Scene s = scene(seed, scaled);
            std::vector<Alone> alone;
            for (int lane = 0; lane < WideLanes::size; ++lane)
                alone.push_back(Alone{s.lanes.wr[lane], s.lanes.wi[lane], s.lanes.z[lane], s.lanes.rebase_to[lane]});
            const LanesStop stop = run(s.lanes, 5000, scaled, LanesUnit::sse2);
            unsigned rebased = 0;
            unsigned events = 0;
            for (int lane = 0; lane < WideLanes::size; ++lane) {
                Alone& one = alone[lane];
                for (uint32_t step = 0; step < stop.steps; ++step) {
                    const double* before = one.z;
                    ASSERT_FALSE(step_one(one, s.lanes.s[lane], s.lanes.dr[lane], s.lanes.di[lane], s.lanes.low[lane],
                                          s.lanes.high[lane], scaled))
                        << "lane " << lane << " had an event at step " << step << " of " << stop.steps;
                    // No rebase can hide here: it lands on the orbit's second value, which would
                    // look like a plain advance only from the first, and there z equals dz and the
                    // lane does not rebase.
                    if (one.z != before + 2)
                        rebased |= 1u << lane;
                }
                EXPECT_EQ(one.wr, s.lanes.wr[lane]);
                EXPECT_EQ(one.wi, s.lanes.wi[lane]);
                EXPECT_EQ(one.z, s.lanes.z[lane]);
                // If all 5000 steps were taken, the budget ended the run and no event is expected.
                // Otherwise the lanes stopped before a step that at least one of them could not
                // take.
                Alone next = one;
                if (stop.steps < 5000 && step_one(next, s.lanes.s[lane], s.lanes.dr[lane], s.lanes.di[lane],
                                                  s.lanes.low[lane], s.lanes.high[lane], scaled))
                    events |= 1u << lane;
            }
            EXPECT_EQ(stop.events, events) << "seed " << seed;
            EXPECT_EQ(stop.rebased, rebased) << "seed " << seed;
            // Kept over all seeds, so that the test cannot pass without having tried a rebase.
            any_rebased = any_rebased || rebased != 0;
        }
    }
    EXPECT_TRUE(any_rebased) << "some lanes rebased within the lanes";
}

// One lane placed on an orbit value and a difference at an event's edge, the other seven
// far from any: the event comes at the first step exactly when it should.
struct EdgeCase {
    const char* name;
    double orbit_re;
    double orbit_im;
    double wr;
    double wi;
    bool scaled;
    bool event;
};

TEST(PerturbationLanes, EventsComeExactlyAtTheirEdges)
{
    // The last double below 2, which is 2 - 2^-52; its square rounds to 4 - 2^-50, still below 4.
    const double below_4 = std::nextafter(2.0, 0.0);
    // The lanes here have no rebase_to, so a due rebase is reported as an event. With -0.25 and
    // 0.2, z is -0.05, and 0.0025 is below 0.04.
    const EdgeCase cases[] = {
        {"|z|^2 exactly 4 has escaped", 2, 0, 0, 0, false, true},
        {"|z|^2 just below 4 has not", below_4, 0, 0, 0, false, false},
        {"|z|^2 4 from the difference", 1.5, 0, 0.5, 0, false, true},
        {"a marked tiny value", nan, nan, 0.25, 0, false, true},
        {"a marked tiny value, scaled", nan, nan, 0.25, 0, true, true},
        {"|z| below |dz| rebases", -0.25, 0, 0.2, 0, false, true},
        {"|z| equal to |dz| does not", 0, 0, 0.2, 0.1, false, false},
        {"w at the upper bound stays", 0.5, 0, 0x1p1000, 0, true, false},
        {"w above it is scaled again", 0.5, 0, std::nextafter(0x1p1000, 1e308), 0, true, true},
        {"w at the lower bound stays", 0.5, 0, 0, -0x1p-500, true, false},
        {"w below it is scaled again", 0.5, 0, 0, -std::nextafter(0x1p-500, 0.0), true, true},
        {"a plain lane has no bounds", 0.5, 0, 0x1p-900, 0, false, false},
    };
    for (const LanesUnit unit : {LanesUnit::sse2, fastest_lanes_unit()}) {
        for (const EdgeCase& c : cases) {
            // Far from each edge: |z|^2 is about 0.1 and the difference at most 2^-30.
            const double quiet[2] = {0.3, 0.1};
            const double edge[4] = {c.orbit_re, c.orbit_im, 0.3, 0.1};
            WideLanes lanes{};
            for (int lane = 0; lane < WideLanes::size; ++lane) {
                lanes.wr[lane] = 0x1p-30;
                lanes.wi[lane] = 0;
                lanes.s[lane] = c.scaled ? 0x1p-900 : 1;
                lanes.low[lane] = 0x1p-500;
                lanes.high[lane] = 0x1p1000;
                lanes.z[lane] = quiet;
            }
            constexpr int lane = 5;
            lanes.wr[lane] = c.wr;
            lanes.wi[lane] = c.wi;
            // With s at 0 the difference vanishes and z is the orbit value, so for 0.5 only the
            // bounds on w can cause an event.
            lanes.s[lane] = c.scaled ? 0 : 1;  // scaled: 2^e, and dz, below a double's range
            lanes.z[lane] = edge;
            const LanesStop stop = run(lanes, 1, c.scaled, unit);
            // An event holds back the step for the whole group, so the count stays 0 though seven
            // lanes could have gone on.
            EXPECT_EQ(stop.steps, c.event ? 0u : 1u) << c.name;
            EXPECT_EQ(stop.events, c.event ? 1u << lane : 0u) << c.name;
        }
    }
}

TEST(PerturbationLanes, Avx2GivesSse2sBitForBit)
{
    if (fastest_lanes_unit() != LanesUnit::avx2)
        GTEST_SKIP() << "this processor has no AVX2";
    for (const bool scaled : {false, true}) {
        for (uint32_t seed = 0; seed < 50; ++seed) {
            // The same seed builds two equal scenes, each with its own orbit buffer.
            Scene sse2 = scene(seed, scaled);
            Scene avx2 = scene(seed, scaled);
            // Goes on, restarting lanes after each event, until a run uses its whole budget
            // without one. Values left by one run feed the next, so a difference would carry
            // forward.
            for (;;) {
                const LanesStop a = run(sse2.lanes, 3000, scaled, LanesUnit::sse2);
                const LanesStop b = run(avx2.lanes, 3000, scaled, LanesUnit::avx2);
                ASSERT_EQ(a.steps, b.steps) << seed;
                ASSERT_EQ(a.events, b.events) << seed;
                ASSERT_EQ(a.rebased, b.rebased) << seed;
                // Compares bytes because == would take -0 for 0 and would call two equal NaNs
                // different.
                ASSERT_EQ(std::memcmp(sse2.lanes.wr, avx2.lanes.wr, sizeof sse2.lanes.wr), 0) << seed;
                ASSERT_EQ(std::memcmp(sse2.lanes.wi, avx2.lanes.wi, sizeof sse2.lanes.wi), 0) << seed;
                // The two orbits lie at different addresses, so places are compared as offsets
                // from each one's start.
                for (int lane = 0; lane < WideLanes::size; ++lane)
                    ASSERT_EQ(sse2.lanes.z[lane] - sse2.orbit.data(), avx2.lanes.z[lane] - avx2.orbit.data());
                if (a.events == 0)
                    break;
                // The lanes with events start again from other places, as the evaluator's would.
                for (int lane = 0; lane < WideLanes::size; ++lane) {
                    if ((a.events >> lane & 1) == 0)
                        continue;
                    // Both scenes get the same values, or the next comparison would fail for no
                    // fault of the lanes. Lane 0 restarts at orbit value 1000 and lane 7 at 1259,
                    // so that they do not move together.
                    for (Scene* s : {&sse2, &avx2}) {
                        s->lanes.wr[lane] = 0x1p-20 * (lane + 1);
                        s->lanes.wi[lane] = -0x1p-21;
                        s->lanes.z[lane] = s->orbit.data() + 2 * (1000 + 37 * lane);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvane
