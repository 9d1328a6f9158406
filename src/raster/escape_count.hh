#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "base/plane_point.hh"

namespace korvane {

// An orbit of z <- z^2 + c on its way: z and the steps taken so far. Plain, so that arrays
// of them cost nothing until filled.
struct Orbit {
    long double zr;
    long double zi;
    long double cr;
    long double ci;
    uint32_t n;
};

// The orbit of a point at n = 0: z0 = c = the point for the Mandelbrot set; z0 = the point
// and c = julia_c for the Julia set of julia_c.
Orbit start_orbit(PlanePoint point, const std::optional<PlanePoint>& julia_c = std::nullopt);

// The escape count of c: the steps taken before the squared modulus of z reached 4, or
// max_iter + 1 (inside_count) for a point that had not escaped after max_iter steps.
constexpr uint32_t inside_count(uint32_t max_iter) { return max_iter + 1; }

// A count and the z <- z^2 + c steps really taken to find it.
struct Escape {
    uint32_t count = 0;
    uint32_t steps = 0;
};

// All in x87 extended precision, with nothing rounded to double on the way. The plain loop
// and the reference for every faster path. With until, it stops before step until + 1 if the
// orbit is still undecided, leaves it where it got to and returns unfinished.
inline constexpr uint32_t unfinished = UINT32_MAX;
uint32_t continue_orbit(Orbit& orbit, uint32_t max_iter, uint32_t until = unfinished);
uint32_t escape_count(long double cr, long double ci, uint32_t max_iter);

// The same count, found sooner for an orbit that comes back exactly to an earlier z (both
// extended parts equal): from there it repeats for ever and cannot escape. z is compared at
// checkpoints, n = 60, 120, 240, ..., with the z of the checkpoint before, which finds the
// short cycles of most inside points for next to nothing; and from n = 4096 on, at each
// power of two n, z is kept and compared with every z of the next n / 64 steps, which finds
// any cycle in the end. steps counts to where the repeating was found.
Escape escape_with_cycle_check(const Orbit& start, uint32_t max_iter);

// How the points of a batch are iterated.
struct EscapeRules {
    uint32_t max_iter = 0;
    // The Julia set of this c, each point being its orbit's z0; without it the Mandelbrot
    // set, each point being its own c.
    std::optional<PlanePoint> julia_c = std::nullopt;
    // Counts and steps of escape_with_cycle_check instead of the plain loop.
    bool cycle_check = false;
    // Tested at least every steps_between_stop_tests steps of any orbit: once it is set, the
    // batch ends unfinished.
    const std::atomic<bool>* stop = nullptr;
};
inline constexpr uint32_t steps_between_stop_tests = 65536;

// The escapes of independent points, several orbits at a time in the x87 kernel; bit for
// bit those of the plain loop (of escape_with_cycle_check under cycle_check), with steps
// min(count, max_iter) without it. Worked in batches of max_points. False when stopped:
// the results are then not to be used.
inline constexpr size_t max_points = 512;
bool escape_counts(std::span<const PlanePoint> points, std::span<Escape> results, const EscapeRules& rules);

}  // namespace korvane
