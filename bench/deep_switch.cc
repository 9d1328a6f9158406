// Where 80-bit direct iteration starts to lose counts: for views around a few centres, at
// pixel steps 2^-k of the centre's size and at several limits, the share of sampled pixels
// whose count differs from direct iteration in MPFR (the deep tests' oracle), for the x87
// evaluator (escape_counts, c in 80 bits) and for perturbation. docs/deep.md keeps the table
// and the rule drawn from it (needs_perturbation).
//
//   deep_switch [SAMPLES [THREADS]]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "deep/deep_coordinates.hh"
#include "deep/engine_switch.hh"
#include "deep/perturbation.hh"
#include "deep/deep_oracle.hh"  // tests/deep
#include "raster/escape_count.hh"

namespace korvane {
namespace {

struct Place {
    const char* name;
    const char* centre;
};

// Valleys where orbits linger beside a parabolic point, whose rounding errors direct
// iteration feels first, and a spiral where the set is alike at every depth.
const Place places[] = {
    {"seahorse valley", "-0.743643887037158704752191506114774,0.131825904205311970493132056385139"},
    {"elephant valley", "0.2549870375144766,-0.0005679790528465"},
    {"spiral near i", "-0.0000000000762725679370946177720493661778,1.00000000008959120068863087624787258098681"},
};

struct Shares {
    double direct;
    double perturbation;
};

Shares shares(const DeepView& view, const std::vector<PixelOffset>& offsets, unsigned threads)
{
    std::vector<Escape> truth(offsets.size());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (size_t i = t; i < offsets.size(); i += threads)
                truth[i] = oracle_escape(view, offsets[i]);
        });
    for (std::thread& thread : pool)
        thread.join();

    const long double re = mpfr_get_ld(view.centre.re.get(), MPFR_RNDN);
    const long double im = mpfr_get_ld(view.centre.im.get(), MPFR_RNDN);
    const long double step = std::ldexp(static_cast<long double>(view.step.mantissa), view.step.exponent);
    std::vector<PlanePoint> points;
    for (const PixelOffset& offset : offsets)
        points.push_back(PlanePoint{re + offset.re * step, im + offset.im * step});
    std::vector<Escape> direct(offsets.size());
    escape_counts(points, direct, EscapeRules{.max_iter = view.max_iter});

    DeepReference reference(view.centre, std::nullopt, view.step);
    reference.extend(view.max_iter);
    const PerturbationEvaluator evaluator(reference, view.step, 1000, true);
    std::vector<Escape> perturbed(offsets.size());
    evaluator.escapes(offsets, perturbed, view.max_iter);

    size_t direct_differ = 0;
    size_t perturbation_differ = 0;
    for (size_t i = 0; i < offsets.size(); ++i) {
        direct_differ += direct[i].count != truth[i].count;
        perturbation_differ += perturbed[i].count != truth[i].count;
    }
    return Shares{100.0 * direct_differ / offsets.size(), 100.0 * perturbation_differ / offsets.size()};
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv)
{
    using namespace korvane;
    const size_t samples = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
    const unsigned threads = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 4;
    std::printf("| place | log2(|centre| / step) | limit | direct x87 differs | perturbation differs | switch |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Place& place : places) {
        DeepPoint centre;
        read_deep_point(place.centre, centre, 256);
        const double size = std::hypot(mpfr_get_d(centre.re.get(), MPFR_RNDN), mpfr_get_d(centre.im.get(), MPFR_RNDN));
        for (int depth = 16; depth <= 56; depth += 4) {
            for (const uint32_t limit : {250u, 1000u, 4000u, 16000u}) {
                DeepView view{centre, scaled(size) * std::ldexp(1.0, -depth), std::nullopt, limit};
                std::mt19937 random(static_cast<uint32_t>(depth * 100000 + limit));
                std::vector<PixelOffset> offsets;
                for (size_t i = 0; i < samples; ++i)
                    offsets.push_back(PixelOffset{static_cast<int32_t>(random() % 640) - 320,
                                                  static_cast<int32_t>(random() % 480) - 240});
                const Shares s = shares(view, offsets, threads);
                std::printf("| %s | %d | %u | %.1f %% | %.1f %% | %s |\n", place.name, depth, limit, s.direct, s.perturbation,
                            needs_perturbation(size, view.step, limit) ? "perturbation" : "x87");
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
