// The switch between the x87 evaluator and perturbation: by the depth and the limit, and on a
// view where both apply, perturbation as close to direct iteration in MPFR as the x87's own.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "deep/deep_coordinates.hh"
#include "deep/engine_switch.hh"
#include "deep_views.hh"

namespace korvane {
namespace {

struct SwitchCase {
    double centre;
    double depth;  // log2(centre / step)
    uint32_t max_iter;
    bool perturbation;
};

TEST(EngineSwitch, TurnsToPerturbationByDepthAndLimit)
{
    const SwitchCase cases[] = {
        {0.75, 10, 1u << 30, false},  // a preset's view at the highest limit
        {0.75, 23.9, 1u << 30, false},
        {0.75, 24, 16000, true},
        {0.75, 24, 4000, false},  // 24 + 3 log2(4000) is 59.9
        {0.75, 24, 4096, false},  // 60 exactly
        {0.75, 24, 4097, true},
        {0.75, 29, 2000, true},   // the seahorse valley at a span of 1e-6 on 640 pixels
        {0.75, 30, 1000, false},
        {0.75, 31, 1000, true},
        {0.75, 58, 1, false},
        {0.75, 58.1, 1, true},
        {3.0, 24, 4097, true},
        {3.0, 23.9, 4097, false},
        {0.001, 24, 4097, true},  // below 1, the centre counts as 1
        {0.001, 23.9, 4097, false},
    };
    for (const SwitchCase& c : cases) {
        const ScaledDouble step = scaled(std::max(c.centre, 1.0) * std::exp2(-c.depth));
        EXPECT_EQ(needs_perturbation(c.centre, step, c.max_iter), c.perturbation)
            << "centre " << c.centre << ", depth " << c.depth << ", limit " << c.max_iter;
    }
    // Beyond 1, the centre's size counts: a step that is 2^-23 of 1 is 2^-24.6 of 3.
    EXPECT_FALSE(needs_perturbation(1.0, scaled(0x1p-23), 4097));
    EXPECT_TRUE(needs_perturbation(3.0, scaled(0x1p-23), 4097));
}

// The share of sampled pixels whose count differs from the oracle's.
double share_differing(const std::vector<Escape>& counts, const std::vector<Escape>& truth)
{
    size_t differing = 0;
    for (size_t i = 0; i < counts.size(); ++i)
        differing += counts[i].count != truth[i].count;
    return static_cast<double>(differing) / static_cast<double>(counts.size());
}

// The seahorse valley, where orbits linger beside a parabolic point, 2^-36 of the centre's
// size a pixel, where the switch has turned to perturbation but 80-bit coordinates still
// tell the pixels apart.
TEST(EngineSwitch, PerturbationIsAsCloseToTheTruthAsTheX87)
{
    constexpr uint32_t max_iter = 4000;
    DeepPoint centre;
    ASSERT_EQ(read_deep_point("-0.743643887037158704752191506114774,0.131825904205311970493132056385139", centre, 128), "");
    const double size = std::hypot(mpfr_get_d(centre.re.get(), MPFR_RNDN), mpfr_get_d(centre.im.get(), MPFR_RNDN));
    DeepView view;
    view.centre = centre;
    view.step = scaled(size * std::exp2(-36));
    view.max_iter = max_iter;
    ASSERT_TRUE(needs_perturbation(size, view.step, max_iter));
    const OracleSample sample = oracle_sample(view, 640, 480, 1000, 36);

    const long double re = mpfr_get_ld(centre.re.get(), MPFR_RNDN);
    const long double im = mpfr_get_ld(centre.im.get(), MPFR_RNDN);
    const long double step = std::ldexp(static_cast<long double>(view.step.mantissa), view.step.exponent);
    std::vector<PlanePoint> points;
    for (const PixelOffset& offset : sample.offsets)
        points.push_back(PlanePoint{re + offset.re * step, im + offset.im * step});
    std::vector<Escape> direct(points.size());
    ASSERT_TRUE(escape_counts(points, direct, EscapeRules{.max_iter = max_iter}));

    DeepReference reference(centre, std::nullopt, view.step);
    ASSERT_TRUE(reference.extend(max_iter));
    for (const bool approximation : {false, true}) {
        const PerturbationEvaluator evaluator(reference, view.step, 640, approximation);
        std::vector<Escape> perturbed(sample.offsets.size());
        ASSERT_TRUE(evaluator.escapes(sample.offsets, perturbed, max_iter));
        EXPECT_LE(share_differing(perturbed, sample.truth), share_differing(direct, sample.truth))
            << (approximation ? "with" : "without") << " the table";
    }
    EXPECT_GT(share_differing(direct, sample.truth), 0.002) << "the x87 evaluator already loses counts here";
}

}  // namespace
}  // namespace korvane
