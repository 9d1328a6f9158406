// One whole frame of plot 0's finished picture in a 160 x 50 terminal, drawn from scratch
// each pass as after a cleared screen.

#include <benchmark/benchmark.h>

#include "app/plot_render.hh"
#include "platform/symbol_presenter.hh"

namespace korvane {
namespace {

const RenderedPlot& plot_zero()
{
    static const RenderedPlot rendered = render_plot(RenderSettings{});
    return rendered;
}

void BM_symbol_frame(benchmark::State& state)
{
    const Plot& plot = *plot_zero().plot;
    const IndexedImage picture{screen_width, plot.height(),
                               std::span(plot.raster().pixels.data(),
                                         size_t{screen_width} * static_cast<size_t>(plot.height()))};
    const WindowSize window{160, 50, 0, 0};
    SymbolPresenter presenter(static_cast<SymbolPresenter::Colors>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        presenter.screen_cleared();
        const std::string frame = presenter.frame(picture, window);
        bytes = frame.size();
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_symbol_frame)
    ->ArgName("truecolor")
    ->Arg(static_cast<int>(SymbolPresenter::Colors::ansi16))
    ->Arg(static_cast<int>(SymbolPresenter::Colors::truecolor))
    ->UseRealTime()  // the library draws on threads of its own
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
