#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "raster/escape_count.hh"
#include "raster/escape_lanes_offsets.hh"

namespace korvane {

// An orbit's checkpoints in the kernel: at n = next, z is compared with the z saved at the
// checkpoint before (NaN before the first, equal to nothing) and saved, and the next
// checkpoint is twice as far; 2^32 - 1 is beyond every n.
struct Checkpoints {
    long double zr = std::numeric_limits<long double>::quiet_NaN();
    long double zi = std::numeric_limits<long double>::quiet_NaN();
    uint32_t next = UINT32_MAX;
};

// The orbits that the x87 kernel iterates side by side, each until it escapes, its n
// reaches its own limit or its z comes back to its checkpoint's; the layout is the
// kernel's. Each lane's c is read where c_at points, cr there and ci 16 bytes on: at c[lane]
// for a lane loaded here, in the queue for one the kernel loaded. Where ci is a double, the
// kernel adds it from ci_double, sparing an 80-bit load.
//
// A queue of orbits may wait behind the lanes (queue_behind): a lane whose orbit escapes,
// or reaches its limit at end_count (max_iter + 1, where the orbit is inside), then has that
// orbit's escape written to results[places[holds[lane]]] by the kernel itself, with steps
// min(count, max_iter), and takes queue[next] with the fresh limit and checkpoint, without
// coming back to its caller. With no queue (queued = next = 0, as zeroed) the kernel returns
// at every lane that stops.
struct EscapeLanes {
    static constexpr int size = 3;
    struct C {
        long double cr;
        long double ci;
    };
    long double zr[size];
    long double zi[size];
    C c[size];
    long double checked_zr[size];
    long double checked_zi[size];
    uint32_t n[size];
    uint32_t limit[size];
    uint32_t checkpoint[size];
    double ci_double[size];
    uint8_t ci_is_double[size];
    const Orbit* queue;
    Escape* results;
    const uint32_t* places;  // each queued orbit's place in results
    uint32_t queued;
    uint32_t next;
    uint32_t holds[size];
    uint32_t fresh_limit;
    uint32_t fresh_checkpoint;
    uint32_t end_count;
    uint8_t fresh_ci_is_double;  // every queued orbit's ci is a double
    const long double* c_at[size];
};
// The kernel reads the structs at the offsets of escape_lanes_offsets.hh.
static_assert(offsetof(EscapeLanes, zr) == LANES_ZR && offsetof(EscapeLanes, zi) == LANES_ZI &&
              offsetof(EscapeLanes, checked_zr) == LANES_CHECKED_ZR && offsetof(EscapeLanes, checked_zi) == LANES_CHECKED_ZI &&
              offsetof(EscapeLanes, n) == LANES_N && offsetof(EscapeLanes, limit) == LANES_LIMIT &&
              offsetof(EscapeLanes, checkpoint) == LANES_CHECKPOINT && offsetof(EscapeLanes, ci_double) == LANES_CI_DOUBLE &&
              offsetof(EscapeLanes, ci_is_double) == LANES_CI_IS_DOUBLE && offsetof(EscapeLanes, queue) == LANES_QUEUE &&
              offsetof(EscapeLanes, results) == LANES_RESULTS && offsetof(EscapeLanes, places) == LANES_PLACES &&
              offsetof(EscapeLanes, queued) == LANES_QUEUED && offsetof(EscapeLanes, next) == LANES_NEXT &&
              offsetof(EscapeLanes, holds) == LANES_HOLDS && offsetof(EscapeLanes, fresh_limit) == LANES_FRESH_LIMIT &&
              offsetof(EscapeLanes, fresh_checkpoint) == LANES_FRESH_CHECKPOINT &&
              offsetof(EscapeLanes, end_count) == LANES_END_COUNT &&
              offsetof(EscapeLanes, fresh_ci_is_double) == LANES_FRESH_CI_IS_DOUBLE &&
              offsetof(EscapeLanes, c_at) == LANES_C_AT);
static_assert(offsetof(EscapeLanes::C, ci) - offsetof(EscapeLanes::C, cr) == CI_AFTER_CR &&
              offsetof(Orbit, ci) - offsetof(Orbit, cr) == CI_AFTER_CR);
static_assert(sizeof(Orbit) == ORBIT_SIZE && offsetof(Orbit, zr) == ORBIT_ZR && offsetof(Orbit, zi) == ORBIT_ZI &&
              offsetof(Orbit, cr) == ORBIT_CR && offsetof(Orbit, ci) == ORBIT_CI && offsetof(Orbit, n) == ORBIT_N);
static_assert(sizeof(Escape) == ESCAPE_SIZE && offsetof(Escape, count) == ESCAPE_COUNT &&
              offsetof(Escape, steps) == ESCAPE_STEPS);

// Copied as bits, which takes a cycle or two; an x87 load and store take about ten.
inline void copy(long double& to, const long double& from) { std::memcpy(&to, &from, sizeof to); }

inline bool is_double(long double x) { return static_cast<double>(x) == x; }

inline void load_lane(EscapeLanes& lanes, int lane, const Orbit& orbit, uint32_t limit,
                      const Checkpoints& checkpoints = {})
{
    copy(lanes.zr[lane], orbit.zr);
    copy(lanes.zi[lane], orbit.zi);
    copy(lanes.c[lane].cr, orbit.cr);
    copy(lanes.c[lane].ci, orbit.ci);
    lanes.c_at[lane] = &lanes.c[lane].cr;
    copy(lanes.checked_zr[lane], checkpoints.zr);
    copy(lanes.checked_zi[lane], checkpoints.zi);
    lanes.n[lane] = orbit.n;
    lanes.limit[lane] = limit;
    lanes.checkpoint[lane] = checkpoints.next;
    lanes.ci_double[lane] = static_cast<double>(orbit.ci);
    lanes.ci_is_double[lane] = is_double(orbit.ci);
}

// The orbits the kernel takes into its lanes as theirs end, each with this limit and first
// checkpoint, and where their escapes go; max_iter + 1 is end_count.
inline void queue_behind(EscapeLanes& lanes, std::span<const Orbit> queue, std::span<const uint32_t> places,
                         std::span<Escape> results, uint32_t limit, uint32_t checkpoint, uint32_t end_count)
{
    lanes.queue = queue.data();
    lanes.results = results.data();
    lanes.places = places.data();
    lanes.queued = static_cast<uint32_t>(queue.size());
    lanes.fresh_limit = limit;
    lanes.fresh_checkpoint = checkpoint;
    lanes.end_count = end_count;
    lanes.fresh_ci_is_double =
        std::all_of(queue.begin(), queue.end(), [](const Orbit& orbit) { return is_double(orbit.ci); }) ? 1 : 0;
}

inline Orbit lane_orbit(const EscapeLanes& lanes, int lane)
{
    Orbit orbit;
    copy(orbit.zr, lanes.zr[lane]);
    copy(orbit.zi, lanes.zi[lane]);
    copy(orbit.cr, lanes.c_at[lane][0]);
    copy(orbit.ci, lanes.c_at[lane][1]);
    orbit.n = lanes.n[lane];
    return orbit;
}

inline Checkpoints lane_checkpoints(const EscapeLanes& lanes, int lane)
{
    Checkpoints checkpoints;
    copy(checkpoints.zr, lanes.checked_zr[lane]);
    copy(checkpoints.zi, lanes.checked_zi[lane]);
    checkpoints.next = lanes.checkpoint[lane];
    return checkpoints;
}

// How the first lane to stop for its caller stopped. A lane at its limit stops before its
// escape test there; a repeated one at the checkpoint whose z is the one before's. Every lane
// holds its orbit as far as it got, z after n steps, except that an escaped lane's z is not
// kept.
enum class LaneEnd { escaped, at_limit, repeated };
struct LaneStop {
    int lane;
    LaneEnd how;
};

extern "C" int korvane_escape_lanes(EscapeLanes* lanes);

// The kernel rounds as the plain loop does only while the x87 works to the 64-bit significand
// and rounds to nearest, as every Linux thread starts: its control word's precision bits (8, 9)
// 11 and its rounding bits (10, 11) 00.
inline bool x87_rounds_extended_to_nearest()
{
    uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    return (control & 0x0F00u) == 0x0300u;
}

inline LaneStop run_escape_lanes(EscapeLanes& lanes)
{
    assert(x87_rounds_extended_to_nearest());
    const int stopped = korvane_escape_lanes(&lanes);
    return LaneStop{stopped >> 2, static_cast<LaneEnd>(stopped & 3)};
}

}  // namespace korvane
