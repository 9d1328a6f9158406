// A 1280x720 movie frame made from its two 2560x1440 key pictures on one thread: at a key
// (scale 1, the finer key alone averaged 2x2) and between keys, where the centre comes from
// the finer key and the rim from the coarser.

#include <benchmark/benchmark.h>

#include <random>

#include "movie/frame_maker.hh"

namespace korvane {
namespace {

KeyImage busy_key(uint32_t seed)
{
    std::mt19937 random(seed);
    KeyImage key{{2560, 1440}, std::vector<uint8_t>(size_t{2560} * 1440), std::vector<Rgb>(16)};
    for (Rgb& colour : key.palette)
        colour = Rgb{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
    // Bands a few pixels wide, as a picture of the boundary has them.
    for (size_t i = 0; i < key.pixels.size(); ++i)
        key.pixels[i] = static_cast<uint8_t>((i / 7 + i / 2560 / 5 + random() % 2) % 16);
    return key;
}

void BM_movie_frame(benchmark::State& state)
{
    static const KeyImage finer = busy_key(1);
    static const KeyImage coarser = busy_key(2);
    const long double scale = static_cast<long double>(state.range(0)) / 1000;
    std::vector<uint8_t> rgb(size_t{3} * 1280 * 720);
    for (auto _ : state) {
        const FrameMaker maker(PixelSize{1280, 720}, scale);
        maker.make_rows(finer, &coarser, 0, 720, rgb);
        benchmark::DoNotOptimize(rgb.data());
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_movie_frame)->Arg(1000)->Arg(1414)->Arg(1990)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
