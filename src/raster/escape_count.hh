#pragma once

#include <cstdint>
#include <span>

namespace korvane {

// A point c of the plane as the evaluator forms it: the real part summed in extended
// precision and never rounded to double, the imaginary part a row's double.
struct PlanePoint {
    long double cr = 0;
    double ci = 0;
};

// An orbit of z <- z^2 + c on its way: z and the steps taken so far. Plain, so that arrays
// of them cost nothing until filled.
struct Orbit {
    long double zr;
    long double zi;
    long double cr;
    long double ci;
    uint32_t n;
};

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

// The escape counts of independent points, two at a time; bit for bit those of
// escape_count. Worked in batches of max_points.
inline constexpr size_t max_points = 512;
void escape_counts(std::span<const PlanePoint> points, std::span<uint32_t> counts, uint32_t max_iter);

// The same count, found sooner for a point whose orbit comes back exactly to an earlier z
// (both extended parts equal): from there the orbit repeats for ever and cannot escape.
// z is saved at Brent's checkpoints, steps 1, 2, 4, 8, ...
Escape escape_with_cycle_check(long double cr, long double ci, uint32_t max_iter);

}  // namespace korvane
