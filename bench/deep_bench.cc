// The deep evaluator's speed, each view's reference made before the timing:
//  - depth costs little: iterations a second without the table at a span of about 1e-1000
//    against about 1e-100, the same size and limit, both views on small copies near i;
//  - the table pays: with it against without, on a small copy at about 1e-1000 whose pixels
//    mostly reach a limit of a million;
//  - at the switch: perturbation against the x87 evaluator (escape_counts) on the same pixels
//    of the deepest 1920 x 1440 view in the seahorse valley that free views still iterate
//    directly at a limit of 20000.
// Run by hand: build/bench/deep_bench; docs/deep.md keeps the figures.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "deep/deep_coordinates.hh"
#include "deep/deep_views.hh"  // tests/deep
#include "deep/engine_switch.hh"
#include "deep/perturbation.hh"
#include "raster/escape_count.hh"

namespace korvane {
namespace {

// A view, its reference iterated, and a grid of its pixels every stride pixels each way.
struct Scene {
    DeepView view;
    std::unique_ptr<DeepReference> reference;
    std::vector<PixelOffset> pixels;
};

Scene scene(const DeepPoint& centre, ScaledDouble span, uint32_t width, uint32_t height, uint32_t stride,
            uint32_t max_iter)
{
    Scene s;
    s.view = deep_view(centre, span, width, max_iter);
    s.reference = std::make_unique<DeepReference>(s.view.centre, std::nullopt, s.view.step);
    s.reference->extend(max_iter);
    for (uint32_t y = 0; y < height; y += stride)
        for (uint32_t x = 0; x < width; x += stride)
            s.pixels.push_back(PixelOffset{static_cast<int32_t>(x) - static_cast<int32_t>(width / 2),
                                           static_cast<int32_t>(height / 2) - static_cast<int32_t>(y)});
    return s;
}

Scene copy_scene(const char* name, double spans, uint32_t max_iter, uint32_t stride)
{
    const DeepPointEntry& copy = deep_point(name);
    return scene(copy.centre, copy.size * spans, 640, 480, stride, max_iter);
}

void evaluate(benchmark::State& state, const Scene& s, bool approximation)
{
    const PerturbationEvaluator evaluator(*s.reference, s.view.step, 1000, approximation);
    std::vector<Escape> escapes(s.pixels.size());
    uint64_t iterations = 0;
    for (auto _ : state) {
        evaluator.escapes(s.pixels, escapes, s.view.max_iter);
        benchmark::DoNotOptimize(escapes.data());
        for (const Escape& escape : escapes)
            iterations += escape.steps;
    }
    state.counters["iterations"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
    state.counters["mean_count"] = static_cast<double>(iterations) / static_cast<double>(state.iterations()) /
                                   static_cast<double>(s.pixels.size());
}

const Scene& copy_1e100()
{
    static const Scene s = copy_scene("copy_135", 2.3, 20000, 8);
    return s;
}

const Scene& copy_1e1000()
{
    static const Scene s = copy_scene("copy_1327", 2.7, 20000, 8);
    return s;
}

const Scene& copy_1e1000_million()
{
    static const Scene s = copy_scene("copy_1327", 1.2, 1'000'000, 40);
    return s;
}

// The seahorse valley at the switch: 2^-23.9 of the centre's size a pixel, 1920 x 1440,
// every eighth pixel each way.
const Scene& switch_scene()
{
    static const Scene s = [] {
        DeepPoint centre;
        read_deep_point("-0.743643887037158704752191506114774,0.131825904205311970493132056385139", centre, 128);
        const double size = std::hypot(mpfr_get_d(centre.re.get(), MPFR_RNDN), mpfr_get_d(centre.im.get(), MPFR_RNDN));
        const ScaledDouble step = scaled(size * std::exp2(-23.9));
        return scene(centre, step * 1919, 1920, 1440, 8, 20000);
    }();
    return s;
}

void BM_depth_1e100_no_table(benchmark::State& state) { evaluate(state, copy_1e100(), false); }
void BM_depth_1e1000_no_table(benchmark::State& state) { evaluate(state, copy_1e1000(), false); }
void BM_million_no_table(benchmark::State& state) { evaluate(state, copy_1e1000_million(), false); }
void BM_million_table(benchmark::State& state) { evaluate(state, copy_1e1000_million(), true); }
void BM_switch_perturbation(benchmark::State& state) { evaluate(state, switch_scene(), true); }
void BM_switch_perturbation_no_table(benchmark::State& state) { evaluate(state, switch_scene(), false); }

// The x87 evaluator on the same pixels, at the coordinates free views give them there:
// doubles still tell the pixels apart.
void BM_switch_x87(benchmark::State& state)
{
    const Scene& s = switch_scene();
    const double re = mpfr_get_d(s.view.centre.re.get(), MPFR_RNDN);
    const double im = mpfr_get_d(s.view.centre.im.get(), MPFR_RNDN);
    const double step = std::ldexp(s.view.step.mantissa, s.view.step.exponent);
    std::vector<PlanePoint> points;
    for (const PixelOffset& p : s.pixels)
        points.push_back(PlanePoint{static_cast<double>(re + p.re * step), static_cast<double>(im + p.im * step)});
    std::vector<Escape> escapes(points.size());
    uint64_t iterations = 0;
    for (auto _ : state) {
        escape_counts(points, escapes, EscapeRules{.max_iter = s.view.max_iter});
        benchmark::DoNotOptimize(escapes.data());
        for (const Escape& escape : escapes)
            iterations += escape.steps;
    }
    state.counters["iterations"] = benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_depth_1e100_no_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_depth_1e1000_no_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_million_no_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_million_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_switch_x87)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_switch_perturbation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_switch_perturbation_no_table)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
