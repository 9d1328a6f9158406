/*
 * Runs eight pixels' lanes through the shared kernel, on SSE2 registers here or in the AVX2
 * functions, as the caller's unit chooses. Sse2 supplies the loads, tests and masks the kernel is
 * built on.
 */
#include "deep/perturbation_lanes.hh"

#include "deep/perturbation_lanes_kernel.hh"

namespace korvane {

namespace {

// SSE2's two doubles to a register, which every x86-64 has.
struct Sse2 {
    using Vec = double __attribute__((vector_size(16)));
    using Mask = long long __attribute__((vector_size(16)));
    static constexpr bool flushes = true;
    static constexpr int count = 2;

    static Vec splat(double x) { return Vec{x, x}; }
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
    template <int size>
    static void orbit(const uintptr_t (&start)[size], int first, uintptr_t offset, Vec& re, Vec& im)
    {
        // The lanes step through the orbit by byte offsets from each lane's start.
        const auto* a = reinterpret_cast<const double*>(start[first] + offset);      // NOLINT(performance-no-int-to-ptr)
        // One byte offset serves both lanes, so they must move through their orbits in step, each
        // from its own start.
        const auto* b = reinterpret_cast<const double*>(start[first + 1] + offset);  // NOLINT(performance-no-int-to-ptr)
        re = Vec{a[0], b[0]};
        im = Vec{a[1], b[1]};
    }
    // Not-less-than rather than greater-or-equal: a NaN on either side gives true, so a marked
    // tiny value raises an event.
    static Mask not_below(Vec x, Vec y) { return reinterpret_cast<Mask>(_mm_cmpnlt_pd(x, y)); }
    static Mask and_not(Mask a, Mask b) { return a & ~b; }
    static Vec larger_part(Vec re, Vec im)
    {
        // All bits but the sign, so the AND takes absolute values.
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
        return reinterpret_cast<Vec>(_mm_max_pd(_mm_and_pd(re, magnitude), _mm_and_pd(im, magnitude)));
    }
    // Bit i is lane i's sign bit: a mask set only in the second lane gives 2.
    static unsigned lanes_of(Mask mask) { return static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<__m128d>(mask))); }
};

bool has_avx2()
{
    // Tested on the first call and kept.
    static const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    return avx2;
}

}  // namespace

LanesUnit fastest_lanes_unit() { return has_avx2() ? LanesUnit::avx2 : LanesUnit::sse2; }

LanesStop run_plain_lanes(WideLanes& lanes, uint32_t budget, LanesUnit unit)
{
    // The unit is not checked against the processor: avx2 must be passed only where it is
    // supported.
    return unit == LanesUnit::avx2 ? run_plain_lanes_avx2(lanes, budget) : run_lanes<Sse2, false>(lanes, budget);
}

LanesStop run_scaled_lanes(WideLanes& lanes, uint32_t budget, LanesUnit unit)
{
    return unit == LanesUnit::avx2 ? run_scaled_lanes_avx2(lanes, budget) : run_lanes<Sse2, true>(lanes, budget);
}


}  // namespace korvane
