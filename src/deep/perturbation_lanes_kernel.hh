#pragma once

// The lanes' loop, written once over the width of a register: SSE2's two doubles, AVX2's four,
// or one double for a pixel alone. Included by the files that build it for each, every name
// here internal to each, so that nothing built for AVX2 is shared with code that runs without
// it.

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "deep/perturbation_lanes.hh"

namespace korvane {
namespace {

// Subnormal results are flushed to 0 and subnormal inputs read as 0 while the lanes run: a
// scaled lane's |dz|^2 falls below a double's range long before dz does, and each subnormal
// would cost a hundred cycles. No result changes that matters: such a |dz|^2 cannot make a
// pixel rebase (the orbit's value beside it is not tiny), and a subnormal dz, dc or d is
// 2^-100 of the pixel step at least.
class FlushedSubnormals {
public:
    FlushedSubnormals() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | flush_to_zero | subnormals_are_zero); }
    ~FlushedSubnormals() { _mm_setcsr(m_saved); }
    FlushedSubnormals(const FlushedSubnormals&) = delete;
    FlushedSubnormals& operator=(const FlushedSubnormals&) = delete;

private:
    static constexpr unsigned flush_to_zero = 1u << 15;
    static constexpr unsigned subnormals_are_zero = 1u << 6;
    unsigned m_saved;
};

// Width: Vec and Mask, the register's doubles and their comparisons' masks; count, the
// doubles to a register; splat(x), load(at) and load_mask(at); get and set, a lane's double;
// orbit(start, first, offset, re, im), the orbit values of count lanes from start[first] on,
// each offset bytes on from its start; not_below(x, y), the lanes where x < y fails (NaNs
// included); and_not(a, b), a and not b; larger_part(re, im), max(|re|, |im|); lanes_of, a
// mask's lanes as bits.
// Width::flushes: whether the loop flushes subnormals itself, or runs where they are flushed.
template <class Width, bool scaled, int size>
LanesStop run_lanes(PerturbationLanes<size>& lanes, uint32_t budget)
{
    using Vec = typename Width::Vec;
    using Mask = typename Width::Mask;
    constexpr int width = Width::count;
    constexpr int groups = size / width;
    std::optional<FlushedSubnormals> flushed;
    if constexpr (Width::flushes)
        flushed.emplace();
    const Vec four = Width::splat(4.0);
    Vec wr[groups];
    Vec wi[groups];
    for (int g = 0; g < groups; ++g) {
        wr[g] = Width::load(lanes.wr + width * g);
        wi[g] = Width::load(lanes.wi + width * g);
    }
    // Every lane moves on by one value a step: the lanes read at their start plus 16 bytes a
    // step (held as a number, since a rebased lane's start lies before its orbit's).
    uintptr_t start[size];
    for (int lane = 0; lane < size; ++lane)
        start[lane] = reinterpret_cast<uintptr_t>(lanes.z[lane]);

    LanesStop stop{budget, 0, 0};
    for (uint32_t step = 0; step < budget; ++step) {
        const uintptr_t offset = uintptr_t{16} * step;
        Mask events[groups];
        Mask moved[groups];
        Vec next_wr[groups];
        Vec next_wi[groups];
        for (int g = 0; g < groups; ++g) {
            Vec orbit_re;
            Vec orbit_im;
            Width::orbit(start, width * g, offset, orbit_re, orbit_im);
            Vec dz_re = wr[g];
            Vec dz_im = wi[g];
            if constexpr (scaled) {
                const Vec s = Width::load(lanes.s + width * g);
                dz_re = s * wr[g];
                dz_im = s * wi[g];
            }
            const Vec z_re = orbit_re + dz_re;
            const Vec z_im = orbit_im + dz_im;
            const Vec norm = z_re * z_re + z_im * z_im;
            const Vec dz_norm = dz_re * dz_re + dz_im * dz_im;
            const Mask rebase = norm < dz_norm;
            if constexpr (scaled) {
                events[g] = Width::not_below(norm, four) | rebase;
                const Vec w_size = Width::larger_part(wr[g], wi[g]);
                events[g] |= (w_size > Width::load(lanes.high + width * g)) | (w_size < Width::load(lanes.low + width * g));
            } else {
                const Mask here = Width::load_mask(lanes.rebases_here + width * g);
                moved[g] = rebase & here;
                events[g] = Width::not_below(norm, four) | Width::and_not(rebase, here);
            }
            const Vec t_re = orbit_re + z_re;
            const Vec t_im = orbit_im + z_im;
            next_wr[g] = (t_re * wr[g] - t_im * wi[g]) + Width::load(lanes.dr + width * g);
            next_wi[g] = (t_re * wi[g] + t_im * wr[g]) + Width::load(lanes.di + width * g);
        }
        Mask any = events[0];
        for (int g = 1; g < groups; ++g)
            any |= events[g];
        if (Width::lanes_of(any) != 0) {
            stop.steps = step;
            for (int g = 0; g < groups; ++g)
                stop.events |= Width::lanes_of(events[g]) << (width * g);
            break;
        }
        if constexpr (!scaled) {
            // A lane that rebases here: dz <- z on the orbit from 0, whose first value is 0, so
            // that t = z and w <- z z + d; then the orbit's second value.
            for (int g = 0; g < groups; ++g) {
                const unsigned rebasing = Width::lanes_of(moved[g]);
                for (int i = 0; i < width; ++i) {
                    if ((rebasing >> i & 1) == 0)
                        continue;
                    const int lane = width * g + i;
                    const double* at = reinterpret_cast<const double*>(start[lane] + offset);
                    const double z_re = at[0] + Width::get(wr[g], i);
                    const double z_im = at[1] + Width::get(wi[g], i);
                    Width::set(next_wr[g], i, (z_re * z_re - z_im * z_im) + lanes.dr[lane]);
                    Width::set(next_wi[g], i, (z_re * z_im + z_im * z_re) + lanes.di[lane]);
                    start[lane] = reinterpret_cast<uintptr_t>(lanes.rebase_to[lane]) - offset;
                    stop.rebased |= 1u << lane;
                }
            }
        }
        for (int g = 0; g < groups; ++g) {
            wr[g] = next_wr[g];
            wi[g] = next_wi[g];
        }
    }
    for (int g = 0; g < groups; ++g) {
        std::memcpy(lanes.wr + width * g, &wr[g], sizeof wr[g]);
        std::memcpy(lanes.wi + width * g, &wi[g], sizeof wi[g]);
    }
    for (int lane = 0; lane < size; ++lane)
        lanes.z[lane] = reinterpret_cast<const double*>(start[lane] + uintptr_t{16} * stop.steps);
    return stop;
}

}  // namespace
}  // namespace korvane
