#include "deep/perturbation_lanes.hh"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstring>

namespace korvane {

namespace {

using Pair = double __attribute__((vector_size(16)));
using PairMask = long long __attribute__((vector_size(16)));

constexpr int pairs = PerturbationLanes::size / 2;

Pair pair_at(const double* two)
{
    Pair pair;
    std::memcpy(&pair, two, sizeof pair);
    return pair;
}

void store_pair(double* two, Pair pair) { std::memcpy(two, &pair, sizeof pair); }

unsigned lanes_of(PairMask mask) { return static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<__m128d>(mask))); }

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

template <bool scaled>
LanesStop run_lanes(PerturbationLanes& lanes, uint32_t budget)
{
    const FlushedSubnormals flushed;
    const Pair four = {4.0, 4.0};
    const Pair high = {0x1p800, 0x1p800};
    Pair wr[pairs];
    Pair wi[pairs];
    for (int p = 0; p < pairs; ++p) {
        wr[p] = pair_at(lanes.wr + 2 * p);
        wi[p] = pair_at(lanes.wi + 2 * p);
    }
    const double* z[PerturbationLanes::size];
    std::memcpy(z, lanes.z, sizeof z);

    LanesStop stop{budget, 0};
    for (uint32_t step = 0; step < budget; ++step) {
        PairMask events[pairs];
        Pair next_wr[pairs];
        Pair next_wi[pairs];
        for (int p = 0; p < pairs; ++p) {
            const Pair orbit_re = {z[2 * p][0], z[2 * p + 1][0]};
            const Pair orbit_im = {z[2 * p][1], z[2 * p + 1][1]};
            Pair dz_re = wr[p];
            Pair dz_im = wi[p];
            if constexpr (scaled) {
                const Pair s = pair_at(lanes.s + 2 * p);
                dz_re = s * wr[p];
                dz_im = s * wi[p];
            }
            const Pair z_re = orbit_re + dz_re;
            const Pair z_im = orbit_im + dz_im;
            const Pair norm = z_re * z_re + z_im * z_im;
            const Pair dz_norm = dz_re * dz_re + dz_im * dz_im;
            events[p] = ~(norm < four) | (norm < dz_norm);
            if constexpr (scaled) {
                const Pair w_norm = wr[p] * wr[p] + wi[p] * wi[p];
                events[p] |= (w_norm > high) | (w_norm < pair_at(lanes.low + 2 * p));
            }
            const Pair t_re = orbit_re + z_re;
            const Pair t_im = orbit_im + z_im;
            next_wr[p] = (t_re * wr[p] - t_im * wi[p]) + pair_at(lanes.dr + 2 * p);
            next_wi[p] = (t_re * wi[p] + t_im * wr[p]) + pair_at(lanes.di + 2 * p);
        }
        const PairMask any = (events[0] | events[1]) | (events[2] | events[3]);
        if (lanes_of(any) != 0) {
            stop.steps = step;
            for (int p = 0; p < pairs; ++p)
                stop.events |= lanes_of(events[p]) << (2 * p);
            break;
        }
        for (int p = 0; p < pairs; ++p) {
            wr[p] = next_wr[p];
            wi[p] = next_wi[p];
        }
        for (const double*& at : z)
            at += 2;
    }
    for (int p = 0; p < pairs; ++p) {
        store_pair(lanes.wr + 2 * p, wr[p]);
        store_pair(lanes.wi + 2 * p, wi[p]);
    }
    std::memcpy(lanes.z, z, sizeof z);
    return stop;
}

}  // namespace

LanesStop run_plain_lanes(PerturbationLanes& lanes, uint32_t budget) { return run_lanes<false>(lanes, budget); }
LanesStop run_scaled_lanes(PerturbationLanes& lanes, uint32_t budget) { return run_lanes<true>(lanes, budget); }

}  // namespace korvane
