#include "raster/escape_count.hh"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

namespace korvane {

namespace {

constexpr float escape_limit = 4.0f;

// What the paired kernel works on; its layout is the kernel's.
struct EscapeLanes {
    long double zr[2];
    long double zi[2];
    long double cr[2];
    double ci[2];
    uint32_t n[2];
};
static_assert(offsetof(EscapeLanes, zr) == 0 && offsetof(EscapeLanes, zi) == 32 && offsetof(EscapeLanes, cr) == 64 &&
              offsetof(EscapeLanes, ci) == 96 && offsetof(EscapeLanes, n) == 112);

extern "C" int korvane_escape_pair(EscapeLanes* lanes, uint32_t max_iter);

}  // namespace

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
    Orbit orbit{cr, ci, cr, ci, 0};
    return continue_orbit(orbit, max_iter);
}

Escape escape_with_cycle_check(long double cr, long double ci, uint32_t max_iter)
{
    long double zr = cr;
    long double zi = ci;
    long double saved_zr = zr;
    long double saved_zi = zi;
    uint32_t next_checkpoint = 1;
    for (uint32_t n = 0;; ++n) {
        const long double zr2 = zr * zr;
        const long double zi2 = zi * zi;
        if (zr2 + zi2 >= escape_limit)
            return Escape{n, n};
        if (n >= max_iter)
            return Escape{inside_count(max_iter), max_iter};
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

namespace {

void escape_counts_of_batch(std::span<const PlanePoint> points, std::span<uint32_t> counts, uint32_t max_iter)
{

    // Most orbits that escape do so within a few steps, quicker alone than through the
    // kernel's set-up; the others go on from where they are in the kernel, two at a time.
    constexpr uint32_t alone_steps = 12;
    std::array<Orbit, max_points> orbits;
    std::array<size_t, max_points> orbit_point;
    size_t long_orbits = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        Orbit orbit{points[i].cr, points[i].ci, points[i].cr, points[i].ci, 0};
        counts[i] = continue_orbit(orbit, max_iter, alone_steps);
        if (counts[i] == unfinished) {
            orbits[long_orbits] = orbit;
            orbit_point[long_orbits++] = i;
        }
    }
    if (long_orbits < 2) {
        if (long_orbits == 1)
            counts[orbit_point[0]] = continue_orbit(orbits[0], max_iter);
        return;
    }

    EscapeLanes lanes{};
    size_t lane_point[2];
    size_t next = 0;
    const auto start = [&](int lane) {
        const Orbit& orbit = orbits[next];
        lanes.zr[lane] = orbit.zr;
        lanes.zi[lane] = orbit.zi;
        lanes.cr[lane] = orbit.cr;
        lanes.ci[lane] = static_cast<double>(orbit.ci);  // a row's double, exactly
        lanes.n[lane] = orbit.n;
        lane_point[lane] = orbit_point[next++];
    };
    start(0);
    start(1);

    // Whichever lane finishes takes the next point, until one lane is left to finish alone.
    for (;;) {
        const int stopped = korvane_escape_pair(&lanes, max_iter);
        const int lane = stopped >> 1;
        counts[lane_point[lane]] = (stopped & 1) ? inside_count(max_iter) : lanes.n[lane];
        if (next < long_orbits) {
            start(lane);
            continue;
        }
        const int other = 1 - lane;
        Orbit rest{lanes.zr[other], lanes.zi[other], lanes.cr[other], lanes.ci[other], lanes.n[other]};
        counts[lane_point[other]] = continue_orbit(rest, max_iter);
        return;
    }
}

}  // namespace

void escape_counts(std::span<const PlanePoint> points, std::span<uint32_t> counts, uint32_t max_iter)
{
    assert(counts.size() >= points.size());
    for (size_t first = 0; first < points.size(); first += max_points) {
        const size_t size = std::min(max_points, points.size() - first);
        escape_counts_of_batch(points.subspan(first, size), counts.subspan(first, size), max_iter);
    }
}

}  // namespace korvane
