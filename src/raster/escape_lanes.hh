#pragma once

#include <cstddef>
#include <cstdint>

namespace korvane {

// The orbits that the x87 kernel iterates side by side, each until it escapes or its n
// reaches its own limit; the layout is the kernel's.
struct EscapeLanes {
    static constexpr int size = 2;
    long double zr[size];
    long double zi[size];
    long double cr[size];
    long double ci[size];
    uint32_t n[size];
    uint32_t limit[size];
};
static_assert(offsetof(EscapeLanes, zr) == 0 && offsetof(EscapeLanes, zi) == 32 && offsetof(EscapeLanes, cr) == 64 &&
              offsetof(EscapeLanes, ci) == 96 && offsetof(EscapeLanes, n) == 128 &&
              offsetof(EscapeLanes, limit) == 136);

// The first lane to stop, and whether it stopped at its limit (else it escaped). Every lane
// holds its orbit as far as it got: z after n steps.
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
