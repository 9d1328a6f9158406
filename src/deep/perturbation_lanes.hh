#pragma once

#include <cstdint>

namespace korvane {

// Eight pixels' differences from their orbits stepped side by side, two to an SSE2 register:
// one pixel's step is a chain of dependent multiplies and adds, and four pairs of them fill
// the units' gaps. Each lane holds dz = w s (s = 1 for plain lanes; 2^e, or 0 where that is
// below a double's range, for scaled lanes), dr + i di = dc / s and its orbit's value Z_m,
// which it reads where z points (re, then im). A step is
//   zr + i zi = Z + dz,  the pixel's z;
//   an event if |z|^2 < 4 fails (an escape, or Z a NaN: a tiny value marked), if
//   |z|^2 < |dz|^2 (a rebase), or for scaled lanes if |w|^2 leaves [low, 2^256] (w to scale
//   again; a lane whose w and dc are 0 has low 0);
//   else w <- (Z + z) w + d, and z moves on to Z_{m+1},
// each part rounded as written. The lanes run together until one has an event, before that
// lane's step, or all have taken budget steps.
struct PerturbationLanes {
    static constexpr int size = 8;
    alignas(16) double wr[size];
    alignas(16) double wi[size];
    alignas(16) double dr[size];
    alignas(16) double di[size];
    alignas(16) double s[size];
    alignas(16) double low[size];
    const double* z[size];
};

// The steps every lane took, and the lanes with an event before their next (bit l for lane l).
struct LanesStop {
    uint32_t steps;
    unsigned events;
};

LanesStop run_plain_lanes(PerturbationLanes& lanes, uint32_t budget);
LanesStop run_scaled_lanes(PerturbationLanes& lanes, uint32_t budget);

}  // namespace korvane
