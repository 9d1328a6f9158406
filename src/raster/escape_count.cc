#include "raster/escape_count.hh"

#include <algorithm>
#include <array>
#include <cassert>

#include "raster/escape_lanes.hh"

namespace korvane {

namespace {

constexpr float escape_limit = 4.0f;

// The cycle check's schedule (escape_with_cycle_check).
constexpr uint32_t first_checkpoint = 60;
constexpr uint32_t first_window = 4096;
constexpr uint32_t window_share = 64;

bool stop_requested(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

uint32_t saturated_double(uint32_t n) { return n > UINT32_MAX / 2 ? UINT32_MAX : 2 * n; }

// The next n after n at which a stop is tested: a multiple of steps_between_stop_tests.
uint32_t next_stop_test(uint32_t n)
{
    const uint32_t next = (n / steps_between_stop_tests + 1) * steps_between_stop_tests;
    return next > n ? next : UINT32_MAX;
}

// The cycle check's schedule, which depends on n alone: an orbit's checkpoints from the first
// at n or after, the windows after powers of two from first_window, and the n at which the
// kernel hands an orbit back.
Checkpoints checkpoints_from(uint32_t n, bool watching)
{
    Checkpoints checkpoints;
    if (!watching)
        return checkpoints;
    checkpoints.next = first_checkpoint;
    while (checkpoints.next < n)
        checkpoints.next = saturated_double(checkpoints.next);
    return checkpoints;
}

bool window_starts(uint32_t n, bool watching) { return watching && n >= first_window && (n & (n - 1)) == 0; }

// Where a run from n must go on to before the orbit may go back into the kernel.
uint32_t window_end(uint32_t n, bool watching) { return window_starts(n, watching) ? n + n / window_share : n; }

// The limit of a lane whose orbit is at n: the next n at which the kernel must hand the
// orbit back to a test for a stop or a window, else one past max_iter, so that the kernel
// makes the escape test at max_iter itself.
uint32_t lane_limit(uint32_t n, uint32_t max_iter, bool watching)
{
    uint32_t limit = std::min(max_iter + 1, next_stop_test(n));
    if (watching && n < first_window)
        limit = std::min(limit, first_window);
    else if (watching && n < UINT32_MAX / 2)
        limit = std::min(limit, uint32_t{2} << (31 - __builtin_clz(n)));
    return limit;
}

// What looks for an orbit's repeating, or nothing: the kernel's checkpoints and the windows.
class CycleWatch {
public:
    CycleWatch(bool on, const Checkpoints& checkpoints) : m_on(on), m_checkpoints(checkpoints) {}

    // Whether z, after n steps, has come back.
    bool repeats(uint32_t n, long double zr, long double zi)
    {
        if (n == m_checkpoints.next) {
            if (zr == m_checkpoints.zr && zi == m_checkpoints.zi)
                return found(n);
            m_checkpoints = Checkpoints{zr, zi, saturated_double(n)};
        }
        if (m_window && n > m_window->start && n <= m_window->end && zr == m_window->zr && zi == m_window->zi)
            return found(n);
        if (window_starts(n, m_on))
            m_window = Window{n, window_end(n, true), zr, zi};
        return false;
    }

    const Checkpoints& checkpoints() const { return m_checkpoints; }
    std::optional<uint32_t> found_at() const { return m_found_at; }

private:
    struct Window {
        uint32_t start;
        uint32_t end;
        long double zr;
        long double zi;
    };

    bool found(uint32_t n)
    {
        m_found_at = n;
        return true;
    }

    bool m_on;
    Checkpoints m_checkpoints;
    std::optional<Window> m_window;
    std::optional<uint32_t> m_found_at;
};

// Nothing watched: the plain loop.
struct NoWatch {
    static constexpr bool repeats(uint32_t /*n*/, long double /*zr*/, long double /*zi*/) { return false; }
};

// The plain loop, all in x87 extended precision, asking the watch at every step.
template <class Watch>
uint32_t iterate(Orbit& orbit, uint32_t max_iter, uint32_t until, Watch& watch)
{
    long double zr = orbit.zr;
    long double zi = orbit.zi;
    const long double cr = orbit.cr;
    const long double ci = orbit.ci;
    for (uint32_t n = orbit.n;; ++n) {
        const long double zr2 = zr * zr;
        const long double zi2 = zi * zi;
        // The escape test comes first: a point reaching s >= 4 after exactly max_iter
        // steps has escaped with n = max_iter.
        if (zr2 + zi2 >= escape_limit)
            return n;
        if (n >= max_iter || watch.repeats(n, zr, zi))
            return inside_count(max_iter);
        if (n >= until) {
            orbit = Orbit{zr, zi, cr, ci, n};
            return unfinished;
        }
        const long double product = zi * zr;
        zi = (product + product) + ci;
        zr = (zr2 - zi2) + cr;
    }
}

// The orbit run on, watched, to until at most, with a test for a stop at each of its
// steps that is a multiple of steps_between_stop_tests. Empty if still going at until (and
// left there) or when stopped (and stopped is set).
std::optional<Escape> run_on(Orbit& orbit, CycleWatch& watch, uint32_t max_iter, uint32_t until,
                             const std::atomic<bool>* stop, bool& stopped)
{
    for (;;) {
        const uint32_t count = iterate(orbit, max_iter, std::min(until, next_stop_test(orbit.n)), watch);
        if (count <= max_iter)
            return Escape{count, count};
        if (count != unfinished)
            return Escape{inside_count(max_iter), watch.found_at().value_or(max_iter)};
        if (orbit.n >= until)
            return std::nullopt;
        if (stop_requested(stop)) {
            stopped = true;
            return std::nullopt;
        }
    }
}

Escape counted(uint32_t count, uint32_t max_iter) { return Escape{count, std::min(count, max_iter)}; }

// The orbits in the kernel's lanes, queued behind them: whichever lane finishes takes the
// next orbit, in the kernel while the orbit ends there, else here. A lane left without one
// iterates z = 0 with c = 0, which never ends, beside the others; the last orbit finishes
// alone, quicker than beside idle lanes. The orbits start at the same n, below the first
// checkpoint, so that they share their limit and checkpoint.
bool finish_in_lanes(std::span<const Orbit> orbits, std::span<const uint32_t> places, std::span<Escape> results,
                     const EscapeRules& rules)
{
    const uint32_t max_iter = rules.max_iter;
    const bool watching = rules.cycle_check;
    constexpr uint32_t idle = UINT32_MAX;
    EscapeLanes lanes{};
    const uint32_t start = orbits.empty() ? 0 : orbits[0].n;
    assert(start < first_checkpoint);
    queue_behind(lanes, orbits, places, results, lane_limit(start, max_iter, watching),
                 checkpoints_from(start, watching).next, inside_count(max_iter));
    size_t running = 0;
    const auto take_next = [&](int lane) {
        if (lanes.next == lanes.queued) {
            load_lane(lanes, lane, Orbit{0, 0, 0, 0, 0}, UINT32_MAX);
            lanes.holds[lane] = idle;
            return;
        }
        const Orbit& orbit = orbits[lanes.next];
        load_lane(lanes, lane, orbit, lane_limit(orbit.n, max_iter, watching), checkpoints_from(orbit.n, watching));
        lanes.holds[lane] = lanes.next++;
        ++running;
    };
    for (int lane = 0; lane < EscapeLanes::size; ++lane)
        take_next(lane);

    bool stopped = false;
    while (running > 1) {
        const LaneStop stop = run_escape_lanes(lanes);
        const int lane = stop.lane;
        const uint32_t n = lanes.n[lane];
        Escape escape = counted(n, max_iter);
        if (stop.how == LaneEnd::repeated || (stop.how == LaneEnd::at_limit && n > max_iter)) {
            escape = Escape{inside_count(max_iter), std::min(n, max_iter)};
        } else if (stop.how == LaneEnd::at_limit) {
            // The lane stopped before its escape test: the plain loop makes it, and the
            // limit test, and runs a window of the cycle check that starts there; an orbit
            // that goes on goes back into the lane.
            Orbit orbit = lane_orbit(lanes, lane);
            CycleWatch watch(watching, lane_checkpoints(lanes, lane));
            const std::optional<Escape> end =
                run_on(orbit, watch, max_iter, window_end(orbit.n, watching), rules.stop, stopped);
            if (stopped || stop_requested(rules.stop))
                return false;
            if (!end) {
                load_lane(lanes, lane, orbit, lane_limit(orbit.n, max_iter, watching), watch.checkpoints());
                continue;
            }
            escape = *end;
        }
        results[places[lanes.holds[lane]]] = escape;
        --running;
        take_next(lane);
    }
    for (int lane = 0; lane < EscapeLanes::size; ++lane) {
        if (lanes.holds[lane] == idle)
            continue;
        Orbit rest = lane_orbit(lanes, lane);
        CycleWatch watch(watching, lane_checkpoints(lanes, lane));
        const std::optional<Escape> end = run_on(rest, watch, max_iter, unfinished, rules.stop, stopped);
        if (!end)
            return false;
        results[places[lanes.holds[lane]]] = *end;
    }
    return true;
}

bool escape_counts_of_batch(std::span<const PlanePoint> points, std::span<Escape> results, const EscapeRules& rules)
{
    // Many orbits that escape do so within a few steps, quicker alone than through the
    // kernel, where each costs a mispredicted escape and a refill; the others go on from
    // where they are in the kernel.
    constexpr uint32_t alone_steps = 4;
    static_assert(alone_steps < first_checkpoint, "the cycle check has nothing to do in the first steps");
    const uint32_t max_iter = rules.max_iter;
    std::array<Orbit, max_points> orbits;
    std::array<uint32_t, max_points> orbit_point;
    size_t long_orbits = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        Orbit orbit = start_orbit(points[i], rules.julia_c);
        const uint32_t count = continue_orbit(orbit, max_iter, alone_steps);
        if (count != unfinished) {
            results[i] = counted(count, max_iter);
            continue;
        }
        orbits[long_orbits] = orbit;
        orbit_point[long_orbits++] = static_cast<uint32_t>(i);
    }
    return finish_in_lanes(std::span(orbits.data(), long_orbits), orbit_point, results, rules);
}

}  // namespace

Orbit start_orbit(PlanePoint point, const std::optional<PlanePoint>& julia_c)
{
    const PlanePoint c = julia_c.value_or(point);
    return Orbit{point.re, point.im, c.re, c.im, 0};
}

uint32_t continue_orbit(Orbit& orbit, uint32_t max_iter, uint32_t until)
{
    NoWatch nothing;
    return iterate(orbit, max_iter, until, nothing);
}

uint32_t escape_count(long double cr, long double ci, uint32_t max_iter)
{
    Orbit orbit = start_orbit(PlanePoint{cr, ci});
    return continue_orbit(orbit, max_iter);
}

Escape escape_with_cycle_check(const Orbit& start, uint32_t max_iter)
{
    Orbit orbit = start;
    CycleWatch watch(true, checkpoints_from(orbit.n, true));
    bool stopped = false;
    return *run_on(orbit, watch, max_iter, unfinished, nullptr, stopped);
}

bool escape_counts(std::span<const PlanePoint> points, std::span<Escape> results, const EscapeRules& rules)
{
    assert(results.size() >= points.size());
    for (size_t first = 0; first < points.size(); first += max_points) {
        const size_t size = std::min(max_points, points.size() - first);
        if (!escape_counts_of_batch(points.subspan(first, size), results.subspan(first, size), rules))
            return false;
    }
    return true;
}

}  // namespace korvane
