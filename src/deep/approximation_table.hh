#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "deep/reference_orbit.hh"

namespace korvane {

// A run's A, B and radius, each a double's bits (the radius a float's, rounded down) with an
// exponent of its own: they reach 2^+-13000 at depth.
struct ApproximationEntry {
    double a_re;
    double a_im;
    double b_re;
    double b_im;
    int32_t a_exponent;
    int32_t b_exponent;
    float radius;
    int32_t radius_exponent;
};
static_assert(sizeof(ApproximationEntry) == 48);

// The table's runs are merged in 80 bits, whose exponent ends near 2^-16382: views whose pixel
// step lies below this go without it (the pixels' own arithmetic has no such end).
inline constexpr int deepest_table_step_exponent = -16000;

// Runs of an orbit's steps merged into one: while a pixel's difference dz from the orbit is
// small beside the orbit, dz^2 is lost in rounding against 2 z dz and the step
// dz <- 2 z dz + dz^2 + dc is linear, so 2^l of them together are dz <- A dz + B dc. Level l
// holds the runs of 2^l steps from base + k 2^l, for l = 2, 3, ...; a single step or a pair
// is left to the pixel's own steps, which keeps the table within 24 bytes a step.
//
// A run is valid for |dz| below its radius: each step's dz^2 below 2^-53 of its 2 z dz, as
// exact as a double's own rounding there, for any dc up to max_dc. A step that could escape
// (|z|^2 within 2^-40 of 4) or rebase is never inside a valid run: the pixel itself makes
// its escape test, its limit test and its rebasing where the run lands. Pixels start and
// rebase at base, so runs from base of every multiple of 4 steps are kept besides.
class ApproximationTable {
public:
    // For the steps from base on of an orbit iterated on as far as it goes; with_dc for the
    // Mandelbrot set (B = 1 a step), without for a Julia set (B = 0).
    ApproximationTable(const ReferenceOrbit& orbit, uint32_t base, bool with_dc, long double max_dc);

    // dz <- A dz + B dc for steps steps, A and B each a double's bits with an exponent.
    struct Run {
        std::complex<double> a;
        int32_t a_exponent = 0;
        std::complex<double> b;
        int32_t b_exponent = 0;
        uint32_t steps = 0;  // 0: none
    };
    // The longest valid run from step m for dz = w 2^e, of at most most steps.
    Run longest(uint32_t m, std::complex<double> w, int64_t e, uint32_t most) const;

    // Whether any run is valid for a difference of this size: none is where the view's
    // pixels lie too far apart for the orbit's steps to be linear between them.
    bool serves(long double dz) const;

    size_t memory_bytes() const;

private:
    struct Level {
        size_t first;  // in m_entries
        size_t size;
    };

    uint32_t m_base;
    std::vector<ApproximationEntry> m_entries;
    std::vector<Level> m_levels;  // [0] is level 2
    // Runs of 4 (k + 1) steps from base, where a pixel starts and rebases: one of them takes it
    // as far as the levels' several would, as long as their radius holds, and within a
    // sixteenth of the orbit's steps.
    std::vector<ApproximationEntry> m_from_base;
};

}  // namespace korvane
