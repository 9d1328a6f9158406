// The explorer's two costs that a person feels: tracing a whole view, and leaving a trace for
// the next. Both through the explorer's own tracer, on every core.
//   BM_explorer_trace: plot 0's window at 1280 x 960, limit 256, into the shown picture.
//   BM_abandon_trace: from the key to the next trace starting, while plot 34's window at limit
//   131072 (every pixel inside the set) is being traced: the trace stopped and its threads
//   joined, the preview made, the next trace's thread started.

#include <benchmark/benchmark.h>

#include <future>
#include <thread>

#include "explore/view_preview.hh"
#include "explore/view_tracer.hh"
#include "plots/preset_table.hh"
#include "plots/window_shape.hh"

namespace korvane {
namespace {

using namespace std::chrono_literals;

constexpr PixelSize picture_size{1280, 960};

unsigned every_core()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

ExploreView preset_view(size_t plot, uint32_t max_iter)
{
    return fitted_view(preset_window(static_cast<int16_t>(plot)).window, picture_size, max_iter);
}

FreeView free_view_of(const ExploreView& view)
{
    return free_view_of(view, picture_size);
}

const TraceMethod on_every_core{false, false, every_core()};

std::vector<uint8_t> black()
{
    return std::vector<uint8_t>(size_t{picture_size.width} * picture_size.height, 0);
}

void BM_explorer_trace(benchmark::State& state)
{
    const ExploreView view = preset_view(0, 256);
    TracedPicture picture;
    for (auto _ : state) {
        picture.replace(picture_size, black());
        std::optional<ViewTracer::Outcome> outcome;
        {
            std::promise<void> whole;
            ViewTracer tracer(free_view_of(view), on_every_core, picture, [&whole] { whole.set_value(); });
            whole.get_future().wait();
            outcome = tracer.outcome();
        }
        state.counters["points_calculated"] = static_cast<double>(outcome->result.counters.points_calculated);
        state.counters["trace_ms"] = 1000 * outcome->time.count();
    }
    state.counters["threads"] = every_core();
}

void BM_abandon_trace(benchmark::State& state)
{
    const ExploreView deep = preset_view(34, 131072);
    ExploreView next = deep;
    next.place.span /= 2;
    TracedPicture picture;
    for (auto _ : state) {
        state.PauseTiming();
        picture.replace(picture_size, black());
        auto tracer = std::make_unique<ViewTracer>(free_view_of(deep), on_every_core, picture, [] {});
        std::this_thread::sleep_for(100ms);  // every thread deep in an orbit by now
        state.ResumeTiming();

        tracer.reset();
        picture.replace(picture_size, view_preview(picture.copy(), deep, picture_size, next, picture_size));
        tracer = std::make_unique<ViewTracer>(free_view_of(next), on_every_core, picture, [] {});

        state.PauseTiming();
        tracer.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_explorer_trace)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_abandon_trace)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace korvane
