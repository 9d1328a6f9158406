#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/escape_count.hh"

namespace korvane {

// The orbits that the x87 kernel iterates side by side, each until it escapes or its n
// reaches its own limit; the layout is the kernel's. Where ci is a double, the kernel adds
// it from ci_double, sparing an 80-bit load.
struct EscapeLanes {
    static constexpr int size = 3;
    long double zr[size];
    long double zi[size];
    long double cr[size];
    long double ci[size];
    uint32_t n[size];
    uint32_t limit[size];
    double ci_double[size];
    uint8_t ci_is_double[size];
};
static_assert(offsetof(EscapeLanes, zr) == 0 && offsetof(EscapeLanes, zi) == 48 && offsetof(EscapeLanes, cr) == 96 &&
              offsetof(EscapeLanes, ci) == 144 && offsetof(EscapeLanes, n) == 192 &&
              offsetof(EscapeLanes, limit) == 204 && offsetof(EscapeLanes, ci_double) == 216 &&
              offsetof(EscapeLanes, ci_is_double) == 240);

inline void load_lane(EscapeLanes& lanes, int lane, const Orbit& orbit, uint32_t limit)
{
    lanes.zr[lane] = orbit.zr;
    lanes.zi[lane] = orbit.zi;
    lanes.cr[lane] = orbit.cr;
    lanes.ci[lane] = orbit.ci;
    lanes.n[lane] = orbit.n;
    lanes.limit[lane] = limit;
    lanes.ci_double[lane] = static_cast<double>(orbit.ci);
    lanes.ci_is_double[lane] = lanes.ci_double[lane] == orbit.ci;
}

inline Orbit lane_orbit(const EscapeLanes& lanes, int lane)
{
    return Orbit{lanes.zr[lane], lanes.zi[lane], lanes.cr[lane], lanes.ci[lane], lanes.n[lane]};
}

// The first lane to stop, and whether it stopped at its limit (else it escaped). A lane at
// its limit stops before its escape test there. Every lane holds its orbit as far as it
// got, z after n steps, except that an escaped lane's z is not kept.
struct LaneStop {
    int lane;
    bool at_limit;
};

extern "C" int korvane_escape_lanes(EscapeLanes* lanes);

inline LaneStop run_escape_lanes(EscapeLanes& lanes)
{
    const int stopped = korvane_escape_lanes(&lanes);
    return LaneStop{stopped >> 1, (stopped & 1) != 0};
}

}  // namespace korvane
