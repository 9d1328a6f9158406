#pragma once

#include <cstdint>

namespace korvane {

// Pixels' differences from their orbits stepped side by side, two to an SSE2 register: one
// pixel's step is a chain of dependent multiplies and adds, and four pairs of them fill the
// units' gaps. Each lane holds dz = w s (s = 1 for plain lanes; 2^e, or 0 where that is
// below a double's range, for scaled lanes), dr + i di = dc / s and its orbit's value Z_m,
// which it reads where z points (re, then im). A step is
//   zr + i zi = Z + dz,  the pixel's z;
//   an event if |z|^2 < 4 fails (an escape, or Z a NaN: a tiny value marked), if
//   |z|^2 < |dz|^2 (a rebase), or for scaled lanes if max(|wr|, |wi|) leaves [low, high] (w
//   to scale again);
//   else w <- (Z + z) w + d, and z moves on to Z_{m+1},
// each part rounded as written. A plain lane whose rebase_to is set rebases within the lanes
// instead: w <- z and Z <- 0 for this step, and it goes on with the orbit there from its
// second value. The lanes run together until one has an event, before that lane's step, or
// all have taken budget steps.
template <int lane_count>
struct PerturbationLanes {
    static constexpr int size = lane_count;
    alignas(32) double wr[size];
    alignas(32) double wi[size];
    alignas(32) double dr[size];
    alignas(32) double di[size];
    alignas(32) double s[size];
    alignas(32) double low[size];
    alignas(32) double high[size];
    alignas(32) int64_t rebases_here[size];  // all bits set where rebase_to is set
    const double* z[size];
    const double* rebase_to[size];
};

// The steps every lane took, the lanes with an event before their next (bit l for lane l),
// and those that rebased within the lanes on the way.
struct LanesStop {
    uint32_t steps;
    unsigned events;
    unsigned rebased;
};

using WideLanes = PerturbationLanes<8>;

// The register the wide lanes run in: SSE2's two doubles, or AVX2's four where the
// processor has them (the same results, bit for bit, in half the instructions).
enum class LanesUnit { sse2, avx2 };
LanesUnit fastest_lanes_unit();

LanesStop run_plain_lanes(WideLanes& lanes, uint32_t budget, LanesUnit unit = fastest_lanes_unit());
LanesStop run_scaled_lanes(WideLanes& lanes, uint32_t budget, LanesUnit unit = fastest_lanes_unit());
// AVX2's, for a processor that has it.
LanesStop run_plain_lanes_avx2(WideLanes& lanes, uint32_t budget);
LanesStop run_scaled_lanes_avx2(WideLanes& lanes, uint32_t budget);

}  // namespace korvane
