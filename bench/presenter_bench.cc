// One whole frame of plot 0's finished picture, drawn from scratch each pass as after a
// cleared screen: in block symbols in a 160 x 50 terminal, and in sixel and kitty pixels in
// a window of 100 x 40 cells of 8 x 16 pixels (800 x 640).

#include <benchmark/benchmark.h>

#include "app/plot_render.hh"
#include "platform/pictures/kitty_encoder.hh"
#include "platform/pictures/pixel_presenter.hh"
#include "platform/pictures/sixel_encoder.hh"
#include "platform/pictures/symbol_presenter.hh"

namespace korvane {
namespace {

const RenderedPlot& plot_zero()
{
    static const RenderedPlot rendered = render_plot(RenderSettings{});
    return rendered;
}

IndexedImage picture_of_plot_zero()
{
    const Plot& plot = *plot_zero().plot;
    return plot.picture();
}

void present_frames(benchmark::State& state, FramePresenter& presenter, const WindowSize& window)
{
    const IndexedImage picture = picture_of_plot_zero();
    size_t bytes = 0;
    for (auto _ : state) {
        presenter.screen_cleared();
        const std::string frame = presenter.frame(picture, window);
        bytes = frame.size();
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_symbol_frame(benchmark::State& state)
{
    SymbolPresenter presenter(static_cast<SymbolPresenter::Colors>(state.range(0)));
    present_frames(state, presenter, WindowSize{160, 50, 0, 0});
}

void BM_sixel_frame(benchmark::State& state)
{
    PixelPresenter presenter(std::make_unique<SixelEncoder>(), PixelSize{0, 0});
    present_frames(state, presenter, WindowSize{100, 40, 800, 640});
}

void BM_kitty_frame(benchmark::State& state)
{
    PixelPresenter presenter(std::make_unique<KittyEncoder>(), PixelSize{0, 0});
    present_frames(state, presenter, WindowSize{100, 40, 800, 640});
}

BENCHMARK(BM_symbol_frame)
    ->ArgName("truecolor")
    ->Arg(static_cast<int>(SymbolPresenter::Colors::ansi16))
    ->Arg(static_cast<int>(SymbolPresenter::Colors::truecolor))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sixel_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kitty_frame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
