#include "raster/escape_count.hh"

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

uint32_t continue_orbit(Orbit& orbit, uint32_t max_iter)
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

void escape_counts(std::span<const PlanePoint> points, std::span<uint32_t> counts, uint32_t max_iter)
{
    assert(counts.size() >= points.size());
    if (points.size() < 2) {
        if (!points.empty())
            counts[0] = escape_count(points[0].cr, points[0].ci, max_iter);
        return;
    }

    EscapeLanes lanes{};
    size_t lane_point[2];
    size_t next = 0;
    const auto start = [&](int lane) {
        const PlanePoint& c = points[next];
        lanes.zr[lane] = lanes.cr[lane] = c.cr;
        lanes.zi[lane] = lanes.ci[lane] = c.ci;
        lanes.n[lane] = 0;
        lane_point[lane] = next++;
    };
    start(0);
    start(1);

    // Whichever lane finishes takes the next point, until one lane is left to finish alone.
    for (;;) {
        const int stopped = korvane_escape_pair(&lanes, max_iter);
        const int lane = stopped >> 1;
        counts[lane_point[lane]] = (stopped & 1) ? inside_count(max_iter) : lanes.n[lane];
        if (next < points.size()) {
            start(lane);
            continue;
        }
        const int other = 1 - lane;
        Orbit rest{lanes.zr[other], lanes.zi[other], lanes.cr[other], lanes.ci[other], lanes.n[other]};
        counts[lane_point[other]] = continue_orbit(rest, max_iter);
        return;
    }
}

}  // namespace korvane
