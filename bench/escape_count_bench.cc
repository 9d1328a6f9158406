// One point at a time against two at a time, where orbits are long (plot 34 lies wholly
// inside the set) and where they end within a few steps (the border ring of plot 0).

#include <benchmark/benchmark.h>

#include "bench_points.hh"

namespace korvane {
namespace {

struct PointSet {
    std::vector<PlanePoint> points;
    uint32_t max_iter = 0;
};

const PointSet& inside_points()
{
    static const PointSet set{row_points(34, largest_screen_height / 2), preset_max_iter(34)};
    return set;
}

const PointSet& escaping_points()
{
    static const PointSet set{border_ring_points(0), preset_max_iter(0)};
    return set;
}

void report_rates(benchmark::State& state, const PointSet& set, uint64_t steps_per_pass)
{
    const auto passes = static_cast<double>(state.iterations());
    state.counters["iterations"] =
        benchmark::Counter(static_cast<double>(steps_per_pass) * passes, benchmark::Counter::kIsRate);
    state.counters["points"] =
        benchmark::Counter(static_cast<double>(set.points.size()) * passes, benchmark::Counter::kIsRate);
}

void one_at_a_time(benchmark::State& state, const PointSet& set)
{
    std::vector<uint32_t> counts(set.points.size());
    for (auto _ : state) {
        for (size_t i = 0; i < set.points.size(); ++i)
            counts[i] = escape_count(set.points[i].cr, set.points[i].ci, set.max_iter);
        benchmark::DoNotOptimize(counts.data());
        benchmark::ClobberMemory();
    }
    report_rates(state, set, steps_of(counts, set.max_iter));
}

void in_pairs(benchmark::State& state, const PointSet& set)
{
    std::vector<Escape> results(set.points.size());
    for (auto _ : state) {
        escape_counts(set.points, results, EscapeRules{.max_iter = set.max_iter});
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
    uint64_t steps = 0;
    for (const Escape& escape : results)
        steps += escape.steps;
    report_rates(state, set, steps);
}

void BM_escape_count_inside(benchmark::State& state) { one_at_a_time(state, inside_points()); }
void BM_escape_count_escaping(benchmark::State& state) { one_at_a_time(state, escaping_points()); }
void BM_escape_counts_inside(benchmark::State& state) { in_pairs(state, inside_points()); }
void BM_escape_counts_escaping(benchmark::State& state) { in_pairs(state, escaping_points()); }

BENCHMARK(BM_escape_count_inside)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_escape_counts_inside)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_escape_count_escaping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_escape_counts_escaping)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
