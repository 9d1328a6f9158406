// The reference orbit: iterated in MPFR where direct iteration would go, escaping where it
// does, stopped and taken on again without a bit changed, its tiny values kept whole, and
// within 48 bytes a step with its approximation table.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "deep/deep_coordinates.hh"
#include "deep/perturbation.hh"
#include "deep_views.hh"
#include "raster/escape_count.hh"

namespace korvane {
namespace {

// Parses the text into the centre or constant that the tests below hand to a DeepReference.
// EXPECT_EQ reports a failed read but does not stop the test, which then goes on with whatever
// result holds.
DeepPoint point(const char* text)
{
    DeepPoint result;
    EXPECT_EQ(read_deep_point(text, result, 200), "");
    return result;
}

const ScaledDouble shallow_step = scaled(0x1p-40);

bool same_values(const ReferenceOrbit& a, const ReferenceOrbit& b, uint32_t count)
{
    return a.size() >= count && b.size() >= count && std::memcmp(a.values(), b.values(), 16 * size_t{count}) == 0;
}

TEST(ReferenceOrbit, EscapesWhereDirectIterationDoes)
{
    // Orbits short enough for 80 bits to be exact about: z_1 is c, so an escape after n
    // steps is the value of index n + 1.
    for (const auto& [text, re, im] : {std::tuple{"0.4,0.6", 0.4L, 0.6L}, std::tuple{"-0.75,0.1", -0.75L, 0.1L},
                                       std::tuple{"0.26,0", 0.26L, 0.0L}, std::tuple{"-2.1,0", -2.1L, 0.0L},
                                       std::tuple{"2,2", 2.0L, 2.0L}}) {
        constexpr uint32_t max_iter = 1000;
        DeepReference reference(point(text), std::nullopt, shallow_step);
        ASSERT_TRUE(reference.extend(max_iter));
        const uint32_t count = escape_count(re, im, max_iter);
        // The size expected below only makes sense for a point that direct iteration sees escape
        // within the limit, so a larger count ends the test here.
        ASSERT_LE(count, max_iter) << text;
        EXPECT_TRUE(reference.first_orbit().escaped()) << text;
        // The escaping value is kept as the last one. With a count of 3 it has index 4, and
        // indices 0 to 4 make 5 values.
        EXPECT_EQ(reference.first_orbit().size(), count + 2) << text;
        // Doubles 2 and 3 are the real and imaginary parts of index 1, which is c rounded to
        // double.
        EXPECT_EQ(reference.first_orbit().values()[2], static_cast<double>(re)) << text;
        EXPECT_EQ(reference.first_orbit().values()[3], static_cast<double>(im)) << text;
    }
    DeepReference inside(point("-0.1,0.1"), std::nullopt, shallow_step);
    ASSERT_TRUE(inside.extend(500));
    EXPECT_FALSE(inside.first_orbit().escaped());
    EXPECT_EQ(inside.first_orbit().size(), 502u) << "to its escape test at 500 steps";
    EXPECT_EQ(inside.max_iter(), 500u);
}

TEST(ReferenceOrbit, JuliaSetsFollowTheCentreAndRebaseOnTheOrbitOfZero)
{
    DeepReference reference(point("0.1,0.2"), point("-0.1,0.1"), shallow_step);
    ASSERT_TRUE(reference.julia());
    ASSERT_TRUE(reference.extend(300));
    // A Julia orbit has the centre itself at index 0, where the other kind has 0 there and c at
    // index 1. So 300 steps end at index 300, giving 301 values rather than 302.
    EXPECT_EQ(reference.first_index(), 0u);
    EXPECT_EQ(reference.first_orbit().values()[0], 0.1);
    EXPECT_EQ(reference.first_orbit().values()[1], 0.2);
    EXPECT_EQ(reference.rebase_orbit().values()[0], 0.0);
    EXPECT_EQ(reference.rebase_orbit().values()[2], -0.1);
    EXPECT_EQ(reference.rebase_orbit().values()[3], 0.1);
    EXPECT_EQ(reference.first_orbit().size(), 301u);
    EXPECT_EQ(reference.rebase_orbit().size(), 301u);
}

TEST(ReferenceOrbit, GoesOnToAHigherLimitBitForBit)
{
    const DeepPointEntry& copy = deep_point("copy_135");
    for (const bool julia : {false, true}) {
        const std::optional<DeepPoint> c = julia ? std::optional(point("-0.8,0.156")) : std::nullopt;
        DeepReference once(copy.centre, c, copy.size / 640);
        ASSERT_TRUE(once.extend(5000));
        DeepReference twice(copy.centre, c, copy.size / 640);
        // The second extend must take up the state the first one left at full precision;
        // restarting from rounded doubles would change later bits and fail the comparison with the
        // orbit made in one go.
        ASSERT_TRUE(twice.extend(1000));
        ASSERT_TRUE(twice.extend(5000));
        EXPECT_EQ(twice.max_iter(), 5000u);
        EXPECT_EQ(twice.first_orbit().size(), once.first_orbit().size());
        EXPECT_TRUE(same_values(once.first_orbit(), twice.first_orbit(), once.first_orbit().size()));
        EXPECT_TRUE(same_values(once.rebase_orbit(), twice.rebase_orbit(), once.rebase_orbit().size()));
    }
}

TEST(ReferenceOrbitThreads, StopsOnItsOwnThreadAndGoesOn)
{
    DeepReference reference(deep_point("copy_399").centre, std::nullopt, deep_point("copy_399").size / 640);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> progress{0};
    // Starts as true so that the false expected below can only come from extend. It is a plain
    // bool because it is read only after join.
    bool finished = true;
    // The limit is far beyond the 4096 steps waited for, so that the stop arrives while the worker
    // is still iterating. Until join, this thread touches only the two atomics, not the orbit.
    std::thread worker([&] { finished = reference.extend(100'000'000, &stop, &progress); });
    while (progress.load() < 4096)
        std::this_thread::yield();
    stop = true;
    worker.join();
    EXPECT_FALSE(finished);
    // A stopped extend keeps the values it made but does not raise max_iter, which tells only of
    // limits reached in full.
    EXPECT_EQ(reference.max_iter(), 0u) << "not reached";
    const uint32_t held = reference.first_orbit().size();
    EXPECT_GE(held, 4096u);
    EXPECT_LT(held, 100'000'000u);
    EXPECT_EQ(progress.load(), held - 1) << "every step counted, the first value being no step";

    // If 5000 values were held, progress stood at 4999; going on to limit 8000 gives 8002 values
    // and progress 8001, again one less than the size.
    ASSERT_TRUE(reference.extend(held + 3000, nullptr, &progress));
    EXPECT_EQ(reference.first_orbit().size(), held + 3002) << "to the escape test at held + 3000 steps";
    EXPECT_EQ(progress.load(), held + 3001);
    DeepReference fresh(deep_point("copy_399").centre, std::nullopt, deep_point("copy_399").size / 640);
    ASSERT_TRUE(fresh.extend(held + 3000));
    EXPECT_TRUE(same_values(fresh.first_orbit(), reference.first_orbit(), held + 3002));
}

TEST(ReferenceOrbit, KeepsTinyValuesWholeBeyondADoublesRange)
{
    // -1 is periodic: z = 0, -1, 0, -1, ... exactly.
    DeepReference shallow(point("-1,0"), std::nullopt, scaled(0x1p-800));
    // Double 4 is the real part of index 2, where the orbit is back at 0.
    ASSERT_TRUE(shallow.extend(10));
    EXPECT_FALSE(shallow.marks_tiny());
    EXPECT_EQ(shallow.first_orbit().values()[4], 0.0) << "a plain view's doubles hold 0 as it is";

    DeepReference deep(point("-1,0"), std::nullopt, scaled(0x1p-1000));
    ASSERT_TRUE(deep.extend(10));
    EXPECT_TRUE(deep.marks_tiny());
    for (uint32_t m = 0; m < deep.first_orbit().size(); ++m) {
        const double* value = deep.first_orbit().values() + 2 * m;
        // A NaN in the real part marks a value too small for this view, exact zeros included, and
        // extended() then gives the true value. The even indices are the zeros of the orbit,
        // starting with index 0.
        EXPECT_EQ(std::isnan(value[0]), m % 2 == 0) << m;
        EXPECT_EQ(deep.first_orbit().extended(m), (m % 2 == 0 ? 0.0L : -1.0L)) << m;
    }
    // A value of 2^-600 (about 1e-181) is a double, but tiny beside pixels 2^-1000 apart.
    DeepPoint c = point("0,0");
    // Sets the real part to exactly 1 * 2^-600, so that the long double read back below can be
    // compared for equality.
    mpfr_set_ui_2exp(c.re.get(), 1, -600, MPFR_RNDN);
    DeepReference near_zero(c, std::nullopt, scaled(0x1p-1000));
    ASSERT_TRUE(near_zero.extend(3));
    EXPECT_TRUE(std::isnan(near_zero.first_orbit().values()[2]));
    EXPECT_EQ(near_zero.first_orbit().extended(1).real(), 0x1p-600L);
}

// 48 bytes a step at most: the doubles of the orbit and the table's runs, for ten million
// steps of an orbit that never escapes, and for a Julia set's two orbits, at a pixel step
// fine enough for the table to serve.
TEST(LongMemory, TenMillionStepsTakeAtMost480MiB)
{
    constexpr uint32_t steps = 10'000'000;
    const ScaledDouble step = scaled(0x1p-80);
    for (const bool julia : {false, true}) {
        const std::optional<DeepPoint> c = julia ? std::optional(point("-0.1,0.1")) : std::nullopt;
        DeepReference reference(point("-0.1,0.1"), c, step);
        ASSERT_TRUE(reference.extend(steps));
        // An early escape would leave a short orbit, and the memory limit would then say nothing
        // about ten million steps.
        ASSERT_FALSE(reference.first_orbit().escaped());
        const PerturbationEvaluator evaluator(reference, step, 1000, true);
        // Without this, a table that was never built would let the limit be met by the orbit
        // alone, at 16 bytes a value.
        ASSERT_GT(evaluator.memory_bytes(), 0u) << "the table is kept";
        // A Julia set's second orbit is counted as steps too, so about twenty million share the
        // limit there.
        const size_t orbit_steps = reference.first_orbit().size() + (julia ? reference.rebase_orbit().size() : 0);
        const size_t bytes = reference.memory_bytes() + evaluator.memory_bytes();
        EXPECT_LE(bytes, 48 * orbit_steps) << bytes / static_cast<double>(orbit_steps) << " bytes a step";
        if (!julia) {
            // 480 MiB is 503,316,480 bytes, a little above 48 * 10,000,002 = 480,000,096. It is
            // asked of the single orbit only, since two orbits may take twice as much.
            EXPECT_LE(bytes, size_t{480} << 20);
        }
    }
}

}  // namespace
}  // namespace korvane
