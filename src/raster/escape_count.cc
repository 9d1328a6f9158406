#include "raster/escape_count.hh"

#include <algorithm>
#include <array>
#include <cassert>

#include "raster/escape_lanes.hh"

namespace korvane {

namespace {

constexpr float escape_limit = 4.0f;

bool stop_requested(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(std::memory_order_relaxed); }

// The limit an orbit at n may run to before the next test for a stop.
uint32_t next_pause(uint32_t n, uint32_t max_iter)
{
    return max_iter - n <= steps_between_stop_tests ? max_iter : n + steps_between_stop_tests;
}

Escape counted(uint32_t count, uint32_t max_iter) { return Escape{count, std::min(count, max_iter)}; }

// Brent's cycle check: z is saved at steps 1, 2, 4, 8, ... and each new z compared with the
// last one saved. Empty when stopped.
std::optional<Escape> checked_escape(const Orbit& start, uint32_t max_iter, const std::atomic<bool>* stop)
{
    long double zr = start.zr;
    long double zi = start.zi;
    const long double cr = start.cr;
    const long double ci = start.ci;
    long double saved_zr = zr;
    long double saved_zi = zi;
    uint32_t next_checkpoint = 1;
    for (uint32_t n = start.n;; ++n) {
        const long double zr2 = zr * zr;
        const long double zi2 = zi * zi;
        if (zr2 + zi2 >= escape_limit)
            return Escape{n, n};
        if (n >= max_iter)
            return Escape{inside_count(max_iter), max_iter};
        if (n % steps_between_stop_tests == 0 && stop_requested(stop))
            return std::nullopt;
        const long double product = zi * zr;
        zi = (product + product) + ci;
        zr = (zr2 - zi2) + cr;
        // z is now the value after n + 1 steps.
        if (zr == saved_zr && zi == saved_zi)
            return Escape{inside_count(max_iter), n + 1};
        if (n + 1 == next_checkpoint) {
            saved_zr = zr;
            saved_zi = zi;
            next_checkpoint *= 2;
        }
    }
}

// The rest of one orbit, with a test for a stop between stretches. Empty when stopped.
std::optional<uint32_t> finish_alone(Orbit& orbit, uint32_t max_iter, const std::atomic<bool>* stop)
{
    for (;;) {
        const uint32_t count = continue_orbit(orbit, max_iter, next_pause(orbit.n, max_iter));
        if (count != unfinished)
            return count;
        if (stop_requested(stop))
            return std::nullopt;
    }
}

// Long orbits in the kernel's lanes: whichever lane finishes takes the next orbit. A lane
// left without one iterates z = 0 with c = 0, which never ends, beside the others; the last
// orbit finishes alone, quicker than beside idle lanes.
bool finish_in_lanes(std::span<const Orbit> orbits, std::span<const size_t> orbit_point, std::span<Escape> results,
                     const EscapeRules& rules)
{
    const uint32_t max_iter = rules.max_iter;
    constexpr size_t idle = SIZE_MAX;
    EscapeLanes lanes{};
    std::array<size_t, EscapeLanes::size> lane_holds{};
    size_t next = 0;
    size_t running = 0;
    const auto take_next = [&](int lane) {
        const bool any_left = next < orbits.size();
        if (any_left)
            load_lane(lanes, lane, orbits[next], next_pause(orbits[next].n, max_iter));
        else
            load_lane(lanes, lane, Orbit{0, 0, 0, 0, 0}, UINT32_MAX);
        lane_holds[lane] = any_left ? next++ : idle;
        running += any_left;
    };
    for (int lane = 0; lane < EscapeLanes::size; ++lane)
        take_next(lane);

    while (running > 1) {
        const LaneStop stopped = run_escape_lanes(lanes);
        const int lane = stopped.lane;
        uint32_t count = lanes.n[lane];
        if (stopped.at_limit) {
            // The lane stopped before its escape test: the plain loop makes it, and the
            // limit test, and leaves an orbit that goes on where it is.
            Orbit orbit = lane_orbit(lanes, lane);
            count = continue_orbit(orbit, max_iter, orbit.n);
            if (count == unfinished) {
                if (stop_requested(rules.stop))
                    return false;
                lanes.limit[lane] = next_pause(orbit.n, max_iter);
                continue;
            }
        }
        results[orbit_point[lane_holds[lane]]] = counted(count, max_iter);
        --running;
        take_next(lane);
    }
    for (int lane = 0; lane < EscapeLanes::size; ++lane) {
        if (lane_holds[lane] == idle)
            continue;
        Orbit rest = lane_orbit(lanes, lane);
        const std::optional<uint32_t> count = finish_alone(rest, max_iter, rules.stop);
        if (!count)
            return false;
        results[orbit_point[lane_holds[lane]]] = counted(*count, max_iter);
    }
    return true;
}

bool escape_counts_of_batch(std::span<const PlanePoint> points, std::span<Escape> results, const EscapeRules& rules)
{
    const uint32_t max_iter = rules.max_iter;
    if (rules.cycle_check) {
        for (size_t i = 0; i < points.size(); ++i) {
            const std::optional<Escape> escape = checked_escape(start_orbit(points[i], rules.julia_c), max_iter, rules.stop);
            if (!escape)
                return false;
            results[i] = *escape;
        }
        return true;
    }

    // Many orbits that escape do so within a few steps, quicker alone than through the
    // kernel's set-up; the others go on from where they are in the kernel. (Four steps
    // were quickest over plots 0, 5, 20, 28, 33 and 34, against two to 24.)
    constexpr uint32_t alone_steps = 4;
    std::array<Orbit, max_points> orbits;
    std::array<size_t, max_points> orbit_point;
    size_t long_orbits = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        Orbit orbit = start_orbit(points[i], rules.julia_c);
        const uint32_t count = continue_orbit(orbit, max_iter, alone_steps);
        if (count != unfinished) {
            results[i] = counted(count, max_iter);
            continue;
        }
        orbits[long_orbits] = orbit;
        orbit_point[long_orbits++] = i;
    }
    return finish_in_lanes(std::span(orbits.data(), long_orbits), orbit_point, results, rules);
}

}  // namespace

Orbit start_orbit(PlanePoint point, const std::optional<PlanePoint>& julia_c)
{
    const PlanePoint c = julia_c.value_or(point);
    return Orbit{point.cr, point.ci, c.cr, c.ci, 0};
}

uint32_t continue_orbit(Orbit& orbit, uint32_t max_iter, uint32_t until)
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
        if (n >= max_iter)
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

uint32_t escape_count(long double cr, long double ci, uint32_t max_iter)
{
    Orbit orbit = start_orbit(PlanePoint{cr, ci});
    return continue_orbit(orbit, max_iter);
}

Escape escape_with_cycle_check(const Orbit& start, uint32_t max_iter)
{
    return *checked_escape(start, max_iter, nullptr);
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
