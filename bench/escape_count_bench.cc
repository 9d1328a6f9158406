// One point at a time against the kernel's lanes, where orbits are long (plot 34 lies
// wholly inside the set) and where they end within a few steps (the border ring of plot 0);
// and the kernel alone, in cycles per iteration.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "bench_points.hh"
#include "raster/escape_lanes.hh"

namespace korvane {
namespace {

// The core's own clock: this machine's time-stamp counter does not follow it and its
// performance counters are hidden, but a chain of dependent integer adds takes one cycle
// an add.
constexpr int64_t adds_per_pass = int64_t{1} << 24;

void dependent_adds(int64_t count)
{
    int64_t sum = 0;
    int64_t rounds = count / 8;
    asm volatile("1:\n"
                 ".rept 8\n"
                 "add $1, %0\n"
                 ".endr\n"
                 "dec %1\n"
                 "jnz 1b\n"
                 : "+r"(sum), "+r"(rounds));
}

double thread_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds a cycle, the best of a few short timings.
double seconds_per_cycle()
{
    constexpr int64_t adds = adds_per_pass / 4;
    double best = 1;
    for (int i = 0; i < 4; ++i) {
        const double start = thread_seconds();
        dependent_adds(adds);
        best = std::min(best, (thread_seconds() - start) / static_cast<double>(adds));
    }
    return best;
}

void BM_dependent_adds(benchmark::State& state)
{
    for (auto _ : state)
        dependent_adds(adds_per_pass);
    state.counters["cycles"] = benchmark::Counter(static_cast<double>(adds_per_pass * state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// The cycles an iteration took, from the thread's time over the benchmark's loop and the
// clock timed just before and after it (a busy machine's clock drifts).
class CycleCount {
public:
    CycleCount() : m_seconds_per_cycle(seconds_per_cycle()), m_start(thread_seconds()) {}
    double per(double iterations) const
    {
        const double seconds = thread_seconds() - m_start;
        return seconds / ((m_seconds_per_cycle + seconds_per_cycle()) / 2) / iterations;
    }

private:
    double m_seconds_per_cycle;
    double m_start;
};

// Every lane on an orbit that never escapes (an attracting fixed point), for 2^20 steps,
// with ci a double or of 80 bits.
void kernel_alone(benchmark::State& state, long double ci)
{
    constexpr uint32_t steps = uint32_t{1} << 20;
    EscapeLanes lanes{};
    const CycleCount cycles;
    for (auto _ : state) {
        for (int lane = 0; lane < EscapeLanes::size; ++lane)
            load_lane(lanes, lane, start_orbit(PlanePoint{-0.1L, ci}), steps + static_cast<uint32_t>(lane));
        benchmark::DoNotOptimize(run_escape_lanes(lanes));
    }
    const double iterations = static_cast<double>(steps) * EscapeLanes::size * static_cast<double>(state.iterations());
    state.counters["iterations"] = benchmark::Counter(iterations, benchmark::Counter::kIsRate);
    state.counters["cycles_per_iteration"] = cycles.per(iterations);
}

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

void report_rates(benchmark::State& state, const PointSet& set, uint64_t steps_per_pass, const CycleCount& cycles)
{
    const auto passes = static_cast<double>(state.iterations());
    const double iterations = static_cast<double>(steps_per_pass) * passes;
    state.counters["iterations"] = benchmark::Counter(iterations, benchmark::Counter::kIsRate);
    state.counters["points"] =
        benchmark::Counter(static_cast<double>(set.points.size()) * passes, benchmark::Counter::kIsRate);
    state.counters["cycles_per_iteration"] = cycles.per(iterations);
}

void one_at_a_time(benchmark::State& state, const PointSet& set)
{
    std::vector<uint32_t> counts(set.points.size());
    const CycleCount cycles;
    for (auto _ : state) {
        for (size_t i = 0; i < set.points.size(); ++i)
            counts[i] = escape_count(set.points[i].re, set.points[i].im, set.max_iter);
        benchmark::DoNotOptimize(counts.data());
        benchmark::ClobberMemory();
    }
    report_rates(state, set, steps_of(counts, set.max_iter), cycles);
}

void in_lanes(benchmark::State& state, const PointSet& set)
{
    std::vector<Escape> results(set.points.size());
    const CycleCount cycles;
    for (auto _ : state) {
        escape_counts(set.points, results, EscapeRules{.max_iter = set.max_iter});
        benchmark::DoNotOptimize(results.data());
        benchmark::ClobberMemory();
    }
    uint64_t steps = 0;
    for (const Escape& escape : results)
        steps += escape.steps;
    report_rates(state, set, steps, cycles);
}

// From a stop to the batch's return, with deep orbits under way: the points of plot 34 at
// limit 2^30, one alone (its last orbit) or a row (in the lanes), with and without the cycle
// check (its repeats found, the cusp's slow orbit still going).
void stop_latency(benchmark::State& state, size_t points, bool cycle_check)
{
    std::vector<PlanePoint> deep(inside_points().points.begin(), inside_points().points.begin() + static_cast<ptrdiff_t>(points));
    if (cycle_check)
        deep.back() = PlanePoint{0.25L, 0};
    std::vector<Escape> results(deep.size());
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::thread batch([&] {
            escape_counts(deep, results, EscapeRules{.max_iter = uint32_t{1} << 30, .cycle_check = cycle_check, .stop = &stop});
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const auto asked = std::chrono::steady_clock::now();
        stop = true;
        batch.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
    }
}

void BM_stop_one_deep_orbit(benchmark::State& state) { stop_latency(state, 1, false); }
void BM_stop_deep_orbits_in_lanes(benchmark::State& state) { stop_latency(state, screen_width, false); }
void BM_stop_deep_orbits_cycle_check(benchmark::State& state) { stop_latency(state, screen_width, true); }
void BM_escape_count_inside(benchmark::State& state) { one_at_a_time(state, inside_points()); }
void BM_escape_count_escaping(benchmark::State& state) { one_at_a_time(state, escaping_points()); }
void BM_escape_counts_inside(benchmark::State& state) { in_lanes(state, inside_points()); }
void BM_escape_counts_escaping(benchmark::State& state) { in_lanes(state, escaping_points()); }
void BM_kernel_ci_double(benchmark::State& state) { kernel_alone(state, 0.1); }
void BM_kernel_ci_80_bits(benchmark::State& state) { kernel_alone(state, 0.1L); }

BENCHMARK(BM_dependent_adds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kernel_ci_double)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kernel_ci_80_bits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_escape_count_inside)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_escape_counts_inside)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_escape_count_escaping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_escape_counts_escaping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stop_one_deep_orbit)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stop_deep_orbits_in_lanes)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stop_deep_orbits_cycle_check)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane
