// Perturbation against the truth at depth, direct iteration in MPFR: at each depth, and on
// the views that break perturbation done naively, with the approximation table and without,
// at least 99.9 % of sampled pixels give the oracle's count, and a pixel that differs lies on
// a border of Korvane's own picture.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

#include "deep/deep_coordinates.hh"
#include "deep_views.hh"

namespace korvane {
namespace {

ScaledDouble span_of(const char* text)
{
    ScaledDouble span;
    read_deep_span(text, span);
    return span;
}

// The repelling fixed point (1 + sqrt(1 - 4c)) / 2 of z^2 + c: a point of its Julia set, which
// looks alike at every depth around it.
DeepPoint repelling_fixed_point(const DeepPoint& c, mpfr_prec_t bits)
{
    MpfrNumber re(bits);
    MpfrNumber im(bits);
    MpfrNumber magnitude(bits);
    MpfrNumber t(bits);
    mpfr_mul_si(re.get(), c.re.get(), -4, MPFR_RNDN);
    mpfr_add_ui(re.get(), re.get(), 1, MPFR_RNDN);
    mpfr_mul_si(im.get(), c.im.get(), -4, MPFR_RNDN);
    mpfr_hypot(magnitude.get(), re.get(), im.get(), MPFR_RNDN);
    DeepPoint root{MpfrNumber(bits), MpfrNumber(bits)};
    mpfr_add(t.get(), magnitude.get(), re.get(), MPFR_RNDN);
    mpfr_div_2ui(t.get(), t.get(), 1, MPFR_RNDN);
    mpfr_sqrt(root.re.get(), t.get(), MPFR_RNDN);
    mpfr_sub(t.get(), magnitude.get(), re.get(), MPFR_RNDN);
    mpfr_div_2ui(t.get(), t.get(), 1, MPFR_RNDN);
    mpfr_sqrt(root.im.get(), t.get(), MPFR_RNDN);
    mpfr_setsign(root.im.get(), root.im.get(), mpfr_signbit(im.get()), MPFR_RNDN);
    mpfr_add_ui(root.re.get(), root.re.get(), 1, MPFR_RNDN);
    mpfr_div_2ui(root.re.get(), root.re.get(), 1, MPFR_RNDN);
    mpfr_div_2ui(root.im.get(), root.im.get(), 1, MPFR_RNDN);
    return root;
}

// A point on the border of a small copy: between its nucleus and a point outside it along
// re, halved until the two lie far closer than a pixel step.
DeepPoint border_point(const DeepPointEntry& copy, uint32_t max_iter)
{
    DeepView probe = deep_view(copy.centre, copy.size, 2, max_iter);
    double inside = 0;
    double outside = 2;
    for (int halving = 0; halving < 30; ++halving) {
        const double middle = (inside + outside) / 2;
        probe.centre = moved(copy.centre, copy.size, middle, 0);
        (oracle_escape(probe, PixelOffset{}).count > max_iter ? inside : outside) = middle;
    }
    return moved(copy.centre, copy.size, inside, 0);
}

struct OracleCase {
    std::string name;
    std::function<DeepView()> view;
    uint32_t width;
    size_t samples;
    // What makes the case what it is, checked on its reference.
    std::function<void(const DeepReference&)> precondition = [](const DeepReference&) {};
};

void PrintTo(const OracleCase& c, std::ostream* out) { *out << c.name; }

DeepView copy_view(const char* name, double spans_of_copy, uint32_t max_iter, double re = 0, double im = 0)
{
    const DeepPointEntry& copy = deep_point(name);
    return deep_view(moved(copy.centre, copy.size, re, im), copy.size * spans_of_copy, 640, max_iter);
}

DeepView point_view(const char* centre, const char* span, uint32_t max_iter)
{
    const ScaledDouble step = span_of(span) / 639;
    return deep_view(deep_point_of(centre, step), span_of(span), 640, max_iter);
}

DeepView julia_view(const char* c, const char* span, uint32_t max_iter)
{
    const ScaledDouble step = span_of(span) / 639;
    DeepPoint julia = deep_point_of(c, step);
    DeepView view = deep_view(repelling_fixed_point(julia, view_precision(julia, step)), span_of(span), 640, max_iter);
    view.julia = std::move(julia);
    return view;
}

class AgainstOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(AgainstOracle, CountsAgreeButOnBorders)
{
    const OracleCase& c = GetParam();
    const DeepView view = c.view();
    const uint32_t height = c.width * 3 / 4;
    DeepReference reference(view.centre, view.julia, view.step);
    ASSERT_TRUE(reference.extend(view.max_iter));
    c.precondition(reference);
    const OracleSample sample = oracle_sample(view, c.width, height, c.samples, 24);
    for (const bool approximation : {false, true}) {
        const PerturbationEvaluator evaluator(reference, view.step, c.width, approximation);
        const Agreement agreed = agreement(sample, evaluator, view.max_iter);
        EXPECT_LE(agreed.differing, c.samples / 1000)
            << (approximation ? "with" : "without") << " the table: " << agreed.differing << " of " << c.samples
            << " differ, first " << agreed.first;
        EXPECT_EQ(agreed.inside_blocks, 0u) << (approximation ? "with" : "without") << " the table, first " << agreed.first;
    }
}

const OracleCase depths[] = {
    {"copy_1e20", [] { return copy_view("copy_30", 2.4, 3000); }, 640, 1000},
    {"copy_1e50", [] { return copy_view("copy_69", 5, 3000); }, 640, 1000},
    {"copy_1e100", [] { return copy_view("copy_135", 2.3, 3000); }, 640, 1000},
    {"julia_1e40", [] { return julia_view("-0.8,0.156", "1e-40", 1000); }, 640, 2000},
};
INSTANTIATE_TEST_SUITE_P(Depths, AgainstOracle, ::testing::ValuesIn(depths),
                         [](const auto& info) { return info.param.name; });

// Deep views, scaled beyond a double's exponent, whose oracle takes seconds.
const OracleCase long_depths[] = {
    {"copy_1e300", [] { return copy_view("copy_399", 330, 4000); }, 640, 1000},
    {"misiurewicz_1e1000", [] { return point_view("0,1", "1e-1000", 4000); }, 640, 500},
    // Near the deepest spans read, few pixels: each takes the oracle a quarter of a second.
    {"misiurewicz_1e4000", [] { return point_view("0,1", "1e-4000", 12000); }, 64, 16},
};
INSTANTIATE_TEST_SUITE_P(LongDepths, AgainstOracle, ::testing::ValuesIn(long_depths),
                         [](const auto& info) { return info.param.name; });

const OracleCase hard_views[] = {
    // Centred beside a small copy, where the reference escapes after a few of the copy's
    // periods while the copy's own pixels go to the limit.
    {"reference_escapes_early", [] { return copy_view("copy_69", 8, 3000, 3, 0); }, 640, 1000,
     [](const DeepReference& reference) {
         ASSERT_TRUE(reference.first_orbit().escaped());
         EXPECT_LT(reference.first_orbit().size(), 1000u);
     }},
    {"centre_inside_copy", [] { return copy_view("copy_69", 4, 3000, 0.05, 0.05); }, 640, 1000},
    {"needle", [] { return copy_view("needle_24", 3, 3000); }, 640, 1000},
    {"periodic_point_minus_1", [] { return point_view("-1,0", "1e-30", 2000); }, 640, 1000},
    {"periodic_point_0_scaled", [] { return point_view("0,0", "1e-300", 1000); }, 320, 300},
    {"periodic_point_minus_1_scaled", [] { return point_view("-1,0", "1e-300", 1000); }, 320, 300},
    {"straddles_copy_border",
     [] {
         const DeepPointEntry& copy = deep_point("copy_69");
         return deep_view(border_point(copy, 5000), copy.size / 30, 640, 5000);
     },
     640, 1000},
};
INSTANTIATE_TEST_SUITE_P(HardViews, AgainstOracle, ::testing::ValuesIn(hard_views),
                         [](const auto& info) { return info.param.name; });

// The counting rule to the step, at limits small enough that the limit decides beside the
// escapes: the count and the steps are the oracle's for every pixel, with the table and
// without (whose runs must never pass the limit, nor an escape).
TEST(PerturbationEvaluator, CountsByTheX87sRuleAtTheLimit)
{
    for (const auto& make : {std::function<DeepView()>([] { return copy_view("copy_30", 2.4, 0); }),
                             std::function<DeepView()>([] { return julia_view("-0.8,0.156", "1e-40", 0); })}) {
        for (const uint32_t max_iter : {1u, 2u, 3u, 7u, 58u, 201u, 333u}) {
            DeepView view = make();
            view.max_iter = max_iter;
            DeepReference reference(view.centre, view.julia, view.step);
            ASSERT_TRUE(reference.extend(max_iter));
            const OracleSample sample = oracle_sample(view, 640, 480, 300, max_iter);
            for (const bool approximation : {false, true}) {
                const PerturbationEvaluator evaluator(reference, view.step, 640, approximation);
                std::vector<Escape> escapes(sample.offsets.size());
                ASSERT_TRUE(evaluator.escapes(sample.offsets, escapes, max_iter));
                for (size_t i = 0; i < escapes.size(); ++i) {
                    EXPECT_EQ(escapes[i].count, sample.truth[i].count) << "limit " << max_iter << ", pixel " << i;
                    EXPECT_EQ(escapes[i].steps, sample.truth[i].steps) << "limit " << max_iter << ", pixel " << i;
                }
            }
        }
    }
}

TEST(PerturbationEvaluator, TheTableSkipsWhatItCounts)
{
    const DeepView view = copy_view("copy_135", 2.3, 3000);
    DeepReference reference(view.centre, std::nullopt, view.step);
    ASSERT_TRUE(reference.extend(view.max_iter));
    const OracleSample sample = oracle_sample(view, 640, 480, 200, 7);
    std::vector<Escape> with(sample.offsets.size());
    std::vector<Escape> without(sample.offsets.size());
    uint64_t skipped = 0;
    const PerturbationEvaluator table(reference, view.step, 640, true);
    ASSERT_TRUE(table.escapes(sample.offsets, with, 3000, nullptr, &skipped));
    uint64_t none = 0;
    const PerturbationEvaluator no_table(reference, view.step, 640, false);
    ASSERT_TRUE(no_table.escapes(sample.offsets, without, 3000, nullptr, &none));
    uint64_t steps = 0;
    for (size_t i = 0; i < with.size(); ++i) {
        EXPECT_EQ(with[i].count, without[i].count);
        EXPECT_EQ(with[i].steps, std::min(with[i].count, 3000u)) << "skipped steps counted";
        steps += with[i].steps;
    }
    EXPECT_EQ(none, 0u);
    EXPECT_GT(skipped, steps / 2) << "the table took most of the steps";
    EXPECT_LT(skipped, steps);
}

// Pixels inside a small copy at a limit of millions, so that they go on long after the stop.
TEST(PerturbationEvaluatorThreads, StopsWhenAsked)
{
    const DeepView view = copy_view("copy_69", 0.02, 1'000'000);
    DeepReference reference(view.centre, std::nullopt, view.step);
    ASSERT_TRUE(reference.extend(view.max_iter));
    std::vector<PixelOffset> pixels;
    for (int32_t i = 0; i < 2000; ++i)
        pixels.push_back(PixelOffset{i % 50 - 25, i / 50 - 20});
    for (const bool approximation : {false, true}) {
        const PerturbationEvaluator evaluator(reference, view.step, 640, approximation);
        std::vector<Escape> escapes(pixels.size());
        std::atomic<bool> stop{false};
        bool finished = true;
        std::thread batch([&] { finished = evaluator.escapes(pixels, escapes, view.max_iter, &stop); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = true;
        batch.join();
        EXPECT_FALSE(finished) << (approximation ? "with" : "without") << " the table";
    }
}

TEST(PerturbationEvaluatorThreads, ThreadsShareOneEvaluator)
{
    const DeepView view = copy_view("copy_135", 2.3, 3000);
    DeepReference reference(view.centre, std::nullopt, view.step);
    ASSERT_TRUE(reference.extend(view.max_iter));
    std::vector<PixelOffset> pixels;
    for (int32_t y = -60; y < 60; ++y)
        for (int32_t x = -80; x < 80; x += 3)
            pixels.push_back(PixelOffset{x, y});
    const PerturbationEvaluator evaluator(reference, view.step, 640, true);
    std::vector<Escape> alone(pixels.size());
    ASSERT_TRUE(evaluator.escapes(pixels, alone, view.max_iter));
    std::vector<Escape> shared(pixels.size());
    std::vector<std::thread> threads;
    const size_t quarter = pixels.size() / 4;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const size_t first = t * quarter;
            const size_t count = t == 3 ? pixels.size() - first : quarter;
            evaluator.escapes(std::span(pixels).subspan(first, count), std::span(shared).subspan(first, count),
                              view.max_iter);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(shared[i].count, alone[i].count) << i;
}

}  // namespace
}  // namespace korvane
