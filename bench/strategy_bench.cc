// Whole strategies on plot 0 at 640 x 480, timed as the program times a plot: the set-up
// and the strategy. Each pass gets a fresh plot, made outside the timing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

#include "strategies/free_render.hh"
#include "strategies/interior_fill.hh"
#include "strategies/plot.hh"
#include "strategies/plot_hooks.hh"
#include "plots/window_shape.hh"

namespace korvane {
namespace {

constexpr int16_t plot_number = 0;

struct FreshPlot {
    UninterruptedHooks hooks;
    std::unique_ptr<Plot> plot = std::make_unique<Plot>(hooks);

    void set_up()
    {
        const plot_preset& preset = preset_table[plot_number];
        plot->set_up(View{preset.x_max, preset.x_min, preset.y_max, preset.y_min}, preset.iterations,
                     ColorScheme::cyclic, screen_width, largest_screen_height);
    }
};

template <typename Strategy>
void run_fresh(benchmark::State& state, Strategy strategy)
{
    uint64_t evaluated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshPlot fresh;
        state.ResumeTiming();
        fresh.set_up();
        strategy(*fresh.plot);
        evaluated = static_cast<uint64_t>(fresh.plot->counters().points_calculated);
        benchmark::DoNotOptimize(fresh.plot->raster().pixels.data());
    }
    state.counters["points_calculated"] = static_cast<double>(evaluated);
}

void BM_contour_plot(benchmark::State& state)
{
    run_fresh(state, [](Plot& plot) { plot.contour_plot(); });
}

void BM_complete_scan(benchmark::State& state)
{
    run_fresh(state, [](Plot& plot) { plot.complete_scan(); });
}

// The fill of plot 0's traced raster, put back from a saved copy before every pass.
void BM_interior_fill(benchmark::State& state)
{
    FreshPlot traced;
    traced.set_up();
    traced.plot->contour_plot();
    const auto saved = std::make_unique<PlotRaster>(traced.plot->raster());
    const auto raster = std::make_unique<PlotRaster>();
    for (auto _ : state) {
        state.PauseTiming();
        *raster = *saved;
        state.ResumeTiming();
        interior_fill(*raster);
        benchmark::DoNotOptimize(raster->pixels.data());
        benchmark::ClobberMemory();
    }
}

// Plot 0's window at 3840 x 2880 as a free view on one thread, its rows taken and dropped:
// the tiles' work without the PNG, quickest of its repetitions where the machine is shared;
// with counts, those dropped too.
void free_view_one_thread(benchmark::State& state, bool counts)
{
    class Dropped final : public RowEncoder, public CountWriter {
    public:
        EncodedRows encode(std::span<uint8_t> /*colors*/, uint32_t /*width*/, uint32_t /*first_row*/,
                           uint32_t /*rows*/) const override
        {
            return {};
        }
        bool write(EncodedRows& /*encoded*/, uint32_t /*first_row*/, uint32_t /*rows*/) override { return true; }
        bool write_counts(std::span<const uint32_t> /*counts*/, uint32_t /*first_row*/, uint32_t /*rows*/) override
        {
            return true;
        }
    };
    const plot_preset& preset = preset_table[plot_number];
    const FreeView view{preset_window(plot_number).window, 3840, 2880, preset.iterations};
    uint64_t evaluated = 0;
    for (auto _ : state) {
        Dropped dropped;
        std::atomic<bool> stop{false};
        const FreeRenderResult result = render_free_view(
            view, TraceMethod{false, false, 1}, {.encoder = &dropped, .counts = counts ? &dropped : nullptr}, stop);
        evaluated = result.counters.points_calculated;
    }
    state.counters["points_calculated"] = static_cast<double>(evaluated);
}
void BM_free_view_one_thread(benchmark::State& state) { free_view_one_thread(state, false); }
void BM_free_view_counts_one_thread(benchmark::State& state) { free_view_one_thread(state, true); }

BENCHMARK(BM_contour_plot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_free_view_one_thread)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_free_view_counts_one_thread)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_complete_scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_interior_fill)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
