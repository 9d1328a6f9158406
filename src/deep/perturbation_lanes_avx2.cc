// Built with -mavx2 (and nothing more: no fused multiply-adds), called only where the
// processor has AVX2 (fastest_lanes_unit).

#include <immintrin.h>

#include "deep/perturbation_lanes.hh"
#include "deep/perturbation_lanes_kernel.hh"

namespace korvane {

namespace {

// AVX2's four doubles to a register: each lane's operations are those of SSE2, rounded alike,
// so that the results are the same bit for bit, in half the instructions.
struct Avx2 {
    using Vec = double __attribute__((vector_size(32)));
    using Mask = long long __attribute__((vector_size(32)));
    static constexpr bool flushes = true;
    static constexpr int count = 4;

    static Vec splat(double x) { return Vec{x, x, x, x}; }
    static Vec load(const double* at)
    {
        Vec v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    static Mask load_mask(const int64_t* at)
    {
        Mask m;
        std::memcpy(&m, at, sizeof m);
        return m;
    }
    static double get(const Vec& v, int i) { return v[i]; }
    static void set(Vec& v, int i, double x) { v[i] = x; }
    // Lanes 0 and 2 in one register, 1 and 3 in another, each lane's (re, im) a load; the
    // unpacks gather re and im.
    template <int size>
    static void orbit(const uintptr_t (&start)[size], int first, uintptr_t offset, Vec& re, Vec& im)
    {
        const auto at = [&](int lane) {
            // The lanes step through the orbit by byte offsets from each lane's start.
            return _mm_loadu_pd(reinterpret_cast<const double*>(start[first + lane] + offset));  // NOLINT(performance-no-int-to-ptr)
        };
        const __m256d even = _mm256_insertf128_pd(_mm256_castpd128_pd256(at(0)), at(2), 1);
        const __m256d odd = _mm256_insertf128_pd(_mm256_castpd128_pd256(at(1)), at(3), 1);
        re = reinterpret_cast<Vec>(_mm256_unpacklo_pd(even, odd));
        im = reinterpret_cast<Vec>(_mm256_unpackhi_pd(even, odd));
    }
    static Mask not_below(Vec x, Vec y)
    {
        const __m256d lanes = _mm256_cmp_pd(reinterpret_cast<__m256d>(x), reinterpret_cast<__m256d>(y), _CMP_NLT_UQ);
        return reinterpret_cast<Mask>(lanes);
    }
    static Mask and_not(Mask a, Mask b) { return a & ~b; }
    static Vec larger_part(Vec re, Vec im)
    {
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
        return reinterpret_cast<Vec>(_mm256_max_pd(_mm256_and_pd(reinterpret_cast<__m256d>(re), magnitude),
                                                   _mm256_and_pd(reinterpret_cast<__m256d>(im), magnitude)));
    }
    static unsigned lanes_of(Mask mask)
    {
        return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<__m256d>(mask)));
    }
};

}  // namespace

LanesStop run_plain_lanes_avx2(WideLanes& lanes, uint32_t budget) { return run_lanes<Avx2, false>(lanes, budget); }
LanesStop run_scaled_lanes_avx2(WideLanes& lanes, uint32_t budget) { return run_lanes<Avx2, true>(lanes, budget); }

}  // namespace korvane
