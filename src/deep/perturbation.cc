#include "deep/perturbation.hh"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <complex>

#include "deep/perturbation_lanes.hh"
#include "deep/perturbation_lanes_kernel.hh"
#include "deep/power_of_two.hh"

namespace korvane {

namespace {

// A scaled lane's w stays within [2^-500, 2^1000] (its larger part): its products with the
// orbit (Z + z is below 4) stay within a double's range, and against a Z that is not tiny,
// above 2^-500. A scaled dz starts near 2^-400 of the range, so that it grows long before it
// must be scaled again. Where 2^e is below a double's, and the lanes take dz for 0 beside Z,
// |w| is bounded further, to keep dz below 2^-53 of the smallest Z that is not tiny.
constexpr double scaled_low = 0x1p-500;
constexpr int w_exponent_most = 1000;
constexpr int w_exponent_start = -400;
constexpr uint32_t never = UINT32_MAX;

// x 2^exponent in doubles, a double's bits with an exponent of their own: dz, dc and the
// orbit's values in the pixel's own steps and the table's runs. Where both exponents are 0, as
// in plain views, each operation is the double's own, as the lanes do it.
struct ScaledComplex {
    std::complex<double> x;
    int64_t exponent;
};

// Each as written, without the checks for infinities that std::complex's products make, and
// always inlined: a complex passed to a call goes through memory in two halves and comes back
// whole, which stalls the load.
[[gnu::always_inline]] inline std::complex<double> times(std::complex<double> a, std::complex<double> b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

[[gnu::always_inline]] inline std::complex<double> shifted(std::complex<double> x, int64_t shift)
{
    if (shift >= -1022 && shift <= 1023) {
        const double power = normal_power_of_two(shift);
        return {x.real() * power, x.imag() * power};
    }
    // Far below a double's range (x's own size counted), or far above: 0, or two multiplies.
    if (x == 0.0 || (shift < 0 && shift + exponent_of_larger(x.real(), x.imag()) < -1075))
        return {};
    return {korvane::shifted(x.real(), shift), korvane::shifted(x.imag(), shift)};
}

[[gnu::always_inline]] inline ScaledComplex product(ScaledComplex a, ScaledComplex b)
{
    return {times(a.x, b.x), a.exponent + b.exponent};
}

[[gnu::always_inline]] inline ScaledComplex sum(ScaledComplex a, ScaledComplex b)
{
    if (b.x == 0.0)
        return a;
    if (a.x == 0.0)
        return b;
    const int64_t exponent = std::max(a.exponent, b.exponent);
    return {shifted(a.x, a.exponent - exponent) + shifted(b.x, b.exponent - exponent), exponent};
}

// |x 2^shift|^2.
[[gnu::always_inline]] inline double norm_scaled(std::complex<double> x, int64_t shift)
{
    const std::complex<double> y = shifted(x, shift);
    return y.real() * y.real() + y.imag() * y.imag();
}

// One lane alone, a double to a register: a pixel that runs between tries of the table, where
// the whole call flushes subnormals (PixelRun::run).
struct Alone {
    using Vec = double;
    using Mask = bool;
    static constexpr bool flushes = false;
    static constexpr int count = 1;

    static Vec splat(double x) { return x; }
    static Vec load(const double* at) { return *at; }
    static Mask load_mask(const int64_t* at) { return *at != 0; }
    static double get(const Vec& v, int /*i*/) { return v; }
    static void set(Vec& v, int /*i*/, double x) { v = x; }
    template <int size>
    static void orbit(const uintptr_t (&start)[size], int first, uintptr_t offset, Vec& re, Vec& im)
    {
        // The lanes step through the orbit by byte offsets from each lane's start.
        const auto* at = reinterpret_cast<const double*>(start[first] + offset);  // NOLINT(performance-no-int-to-ptr)
        re = at[0];
        im = at[1];
    }
    static Mask not_below(Vec x, Vec y) { return !(x < y); }
    static Mask and_not(Mask a, Mask b) { return a && !b; }
    static Vec larger_part(Vec re, Vec im) { return std::max(std::fabs(re), std::fabs(im)); }
    static unsigned lanes_of(Mask mask) { return mask ? 1u : 0u; }
};
using AloneLane = PerturbationLanes<1>;

// A pixel on its way: n steps taken, at z = Z_m + dz on its orbit, dz = w 2^e (e = 0 for
// plain views). delta is the pixel's offset times the step's mantissa: its dc (or, for a
// Julia set, its first dz) is delta 2^step_exponent.
struct Pixel {
    uint32_t place;
    uint32_t n;
    uint32_t m;
    const ReferenceOrbit* orbit;
    const ApproximationTable* table;
    int32_t e;
    std::complex<double> w;
    std::complex<double> delta;
    int64_t dc_exponent;  // of dc's larger part, where it adds dc
    uint32_t next_try;  // the m at which the table is tried again
    uint32_t misses;    // tries in a row that found no run
    bool fresh;         // no run found since the pixel started or rebased
};

// The state of one call: the pixels in the lanes, each taken from the batch in turn.
class PixelRun {
public:
    PixelRun(const DeepReference& reference, const std::vector<ApproximationTable>& tables, ScaledDouble step,
             bool scaled, std::span<const PixelOffset> pixels, std::span<Escape> results, uint32_t max_iter,
             const std::atomic<bool>* stop)
        : m_reference(reference), m_tables(tables), m_step(step), m_scaled(scaled), m_pixels(pixels),
          m_results(results), m_max_iter(max_iter), m_stop(stop)
    {
    }

    bool run();
    uint64_t skipped() const { return m_skipped; }

private:
    static constexpr int lanes = WideLanes::size;

    bool mandelbrot() const { return !m_reference.julia(); }
    uint32_t budget(const Pixel& pixel) const;
    // A plain pixel without the table rebases within the lanes; a scaled one rebases from far
    // below a double's range, and one with the table tries it where it rebases.
    bool rebases_in_lane(const Pixel& pixel) const { return !m_scaled && pixel.table == nullptr; }
    bool try_due(const Pixel& pixel) const
    {
        return pixel.table != nullptr && pixel.m >= pixel.next_try && pixel.n < m_max_iter;
    }
    void finish(const Pixel& pixel, uint32_t count) { m_results[pixel.place] = Escape{count, std::min(count, m_max_iter)}; }
    [[gnu::always_inline]] inline void go_on_from(Pixel& pixel, ScaledComplex dz, ScaledComplex added = {}) const;
    void rebase(Pixel& pixel, ScaledComplex z);
    bool step_alone(Pixel& pixel);
    template <int size>
    bool resolved_in_lanes(Pixel& pixel, const PerturbationLanes<size>& lanes, int lane);
    void take_runs(Pixel& pixel);
    bool settle(Pixel& pixel);
    template <int size>
    void load_lane(PerturbationLanes<size>& lanes, int lane, const Pixel& pixel) const;
    bool take_next(int lane);
    // Whether a stop was asked, tested at least every steps_between_stop_tests steps of any
    // pixel: each time the lanes come back, and before each of a pixel's own steps and runs.
    bool stopping()
    {
        m_stopped = m_stopped || (m_stop != nullptr && m_stop->load(std::memory_order_relaxed));
        return m_stopped;
    }
    void mirror_idle_lanes();

    const DeepReference& m_reference;
    const std::vector<ApproximationTable>& m_tables;
    ScaledDouble m_step;
    bool m_scaled;
    std::span<const PixelOffset> m_pixels;
    std::span<Escape> m_results;
    uint32_t m_max_iter;
    const std::atomic<bool>* m_stop;
    uint64_t m_skipped = 0;
    bool m_stopped = false;

    size_t m_next = 0;
    WideLanes m_lanes{};
    Pixel m_pixel[lanes]{};
    uint32_t m_left[lanes]{};  // each lane's steps before its pixel needs more than the lanes
    bool m_held[lanes]{};
};

const ApproximationTable* table_of(const std::vector<ApproximationTable>& tables, size_t which)
{
    return which < tables.size() ? &tables[which] : nullptr;
}

// The index a table's runs start from on an orbit: 1 on the orbit from 0 (its first step,
// from 0, has dz^2 for all of its change), 0 on a Julia set's orbit of the centre.
uint32_t table_base(const DeepReference& reference, const ReferenceOrbit* orbit)
{
    return orbit == &reference.rebase_orbit() ? 1 : 0;
}

uint32_t aligned_try(uint32_t m, uint32_t base)
{
    const uint32_t from = std::max(m, base) - base;
    return base + ((from + 3) & ~uint32_t{3});
}

// The steps the pixel may take in the lanes before it needs more than they do: its escape
// test at the limit, its rebasing at the orbit's last value, a try of the table.
uint32_t PixelRun::budget(const Pixel& pixel) const
{
    uint32_t steps = std::min(pixel.orbit->size() - 1 - pixel.m, m_max_iter - pixel.n);
    if (pixel.table != nullptr && pixel.next_try != never)
        steps = std::min(steps, pixel.next_try - pixel.m);
    if (rebases_in_lane(pixel))
        steps = std::min(steps, m_reference.rebase_orbit().size() - 1);
    return std::min(steps, steps_between_stop_tests);
}

// dz + added held as w 2^e: plain views as a double; scaled ones with the larger of w and
// dc 2^-e within a power of two of 2^w_exponent_start.
inline void PixelRun::go_on_from(Pixel& pixel, ScaledComplex dz, ScaledComplex added) const
{
    const bool adds = added.x != 0.0;
    if (!m_scaled) {
        pixel.w = shifted(dz.x, dz.exponent);
        if (adds)
            pixel.w += shifted(added.x, added.exponent);
        return;
    }
    int64_t larger = pixel.dc_exponent;
    if (dz.x != 0.0)
        larger = std::max<int64_t>(larger, dz.exponent + exponent_of_larger(dz.x.real(), dz.x.imag()));
    if (adds)
        larger = std::max<int64_t>(larger, added.exponent + exponent_of_larger(added.x.real(), added.x.imag()));
    if (larger != INT64_MIN)
        pixel.e = static_cast<int32_t>(larger - w_exponent_start);
    // (A shift far beyond a double's range takes 0 to a NaN: 0 stays 0.)
    pixel.w = dz.x == 0.0 ? dz.x : shifted(dz.x, dz.exponent - pixel.e);
    if (adds)
        pixel.w += shifted(added.x, added.exponent - pixel.e);
}

void PixelRun::rebase(Pixel& pixel, ScaledComplex z)
{
    pixel.orbit = &m_reference.rebase_orbit();
    pixel.table = table_of(m_tables, m_reference.julia() ? 1 : 0);
    pixel.m = 0;
    pixel.next_try = table_base(m_reference, pixel.orbit);
    pixel.misses = 0;
    pixel.fresh = true;
    go_on_from(pixel, z);
}

// The pixel's step at m with every test, in doubles with exponents of their own: true when
// its escape is known.
bool PixelRun::step_alone(Pixel& pixel)
{
    const OrbitValue value = pixel.orbit->value(pixel.m);
    ScaledComplex orbit{value.x, value.exponent};
    ScaledComplex dz{pixel.w, pixel.e};
    ScaledComplex z = sum(orbit, dz);
    if (norm_scaled(z.x, z.exponent) >= 4) {
        finish(pixel, pixel.n);
        return true;
    }
    if (pixel.n >= m_max_iter) {
        finish(pixel, inside_count(m_max_iter));
        return true;
    }
    // Where |z| < |dz| (as |z 2^-e| < |w|, which neither underflows nor overflows where it
    // matters), where the orbit ends, and where its value is tiny or 0: the orbit has come
    // back to its start there, and going on from it keeps the pixel's difference from the
    // runs of the table as they start from there, which many pixels share.
    const bool tiny = value.exponent != 0 || value.x == 0.0;
    if (norm_scaled(z.x, z.exponent - dz.exponent) < norm_scaled(dz.x, 0) || pixel.m + 1 == pixel.orbit->size() ||
        (tiny && pixel.m > 0)) {
        rebase(pixel, z);
        const OrbitValue start = pixel.orbit->value(0);
        orbit = ScaledComplex{start.x, start.exponent};
        dz = z;
        z = sum(orbit, dz);
    }
    ++pixel.m;
    ++pixel.n;
    const ScaledComplex dc = mandelbrot() ? ScaledComplex{pixel.delta, m_step.exponent} : ScaledComplex{};
    go_on_from(pixel, product(sum(orbit, z), dz), dc);
    return false;
}

// A lane's event that needs no step of the pixel's own: a scaled w scaled again, or a rebase
// onto the orbit's start, after which the lanes take the step. False for an escape or a tiny
// value, or where dc keeps a scaled w small (the pixel's own step then takes w to dc's size).
template <int size>
bool PixelRun::resolved_in_lanes(Pixel& pixel, const PerturbationLanes<size>& lanes, int lane)
{
    const auto in_bounds = [&](std::complex<double> w) {
        const double larger = std::max(std::fabs(w.real()), std::fabs(w.imag()));
        return larger >= lanes.low[lane] && larger <= lanes.high[lane];
    };
    if (m_scaled && !in_bounds(pixel.w)) {
        Pixel again = pixel;
        go_on_from(again, ScaledComplex{pixel.w, pixel.e});
        if (!in_bounds(again.w))
            return false;
        pixel = again;
        return true;
    }
    const OrbitValue value = pixel.orbit->value(pixel.m);
    if (value.exponent != 0 || pixel.m + 1 == pixel.orbit->size())
        return false;
    // The lane's own tests, as it made them.
    const double s = lanes.s[lane];
    const std::complex<double> dz = pixel.w * s;
    const std::complex<double> z = value.x + dz;
    const double norm = z.real() * z.real() + z.imag() * z.imag();
    if (!(norm < 4) || !(norm < dz.real() * dz.real() + dz.imag() * dz.imag()))
        return false;
    rebase(pixel, sum(ScaledComplex{value.x, 0}, ScaledComplex{pixel.w, pixel.e}));
    return true;
}

// The longest runs of the table one after another, while they are valid, in doubles with
// exponents of their own.
void PixelRun::take_runs(Pixel& pixel)
{
    bool took = false;
    for (;;) {
        const ApproximationTable::Run run = pixel.table->longest(pixel.m, pixel.w, pixel.e, m_max_iter - pixel.n);
        if (run.steps == 0)
            break;
        const ScaledComplex a_dz{times(run.a, pixel.w), int64_t{run.a_exponent} + pixel.e};
        const ScaledComplex b_dc =
            mandelbrot() ? ScaledComplex{times(run.b, pixel.delta), int64_t{run.b_exponent} + m_step.exponent} : ScaledComplex{};
        pixel.m += run.steps;
        pixel.n += run.steps;
        m_skipped += run.steps;
        go_on_from(pixel, a_dz, b_dc);
        took = true;
    }
    // A pixel whose difference has outgrown the runs tries again later, and less often as
    // it keeps missing; one that the runs never served since it started or rebased has grown
    // beyond them from its start, and waits for its next rebasing.
    const uint32_t base = table_base(m_reference, pixel.orbit);
    if (took) {
        pixel.misses = 0;
        pixel.fresh = false;
        pixel.next_try = aligned_try(pixel.m + 4, base);
    } else {
        ++pixel.misses;
        const uint32_t gap = uint32_t{4} << std::min(pixel.misses, uint32_t{6});
        pixel.next_try = pixel.fresh ? never : aligned_try(pixel.m + gap, base);
    }
}

template <int size>
void PixelRun::load_lane(PerturbationLanes<size>& lanes, int lane, const Pixel& pixel) const
{
    lanes.wr[lane] = pixel.w.real();
    lanes.wi[lane] = pixel.w.imag();
    const double dc_scale = mandelbrot() ? power_of_two(m_step.exponent - int64_t{pixel.e}) : 0;
    lanes.dr[lane] = pixel.delta.real() * dc_scale;
    lanes.di[lane] = pixel.delta.imag() * dc_scale;
    lanes.s[lane] = power_of_two(pixel.e);
    // A pixel whose dz and dc are both 0 is the reference's own: its w stays 0.
    const bool still = pixel.w == 0.0 && lanes.dr[lane] == 0 && lanes.di[lane] == 0;
    lanes.low[lane] = still ? 0 : scaled_low;
    const int64_t most = lanes.s[lane] == 0 ? std::min<int64_t>(w_exponent_most, tiny_exponent - 53 - pixel.e)
                                           : w_exponent_most;
    lanes.high[lane] = power_of_two(most);
    lanes.z[lane] = pixel.orbit->values() + 2 * static_cast<size_t>(pixel.m);
    const bool rebases_in_lanes = rebases_in_lane(pixel);
    lanes.rebases_here[lane] = rebases_in_lanes ? -1 : 0;
    lanes.rebase_to[lane] = rebases_in_lanes ? m_reference.rebase_orbit().values() : nullptr;
}

// Takes the pixel on until it can go into the lanes (true) or its escape is known (false).
// A pixel that the table served at its last try runs alone to its next try: beside other
// pixels it would bring them all out of the lanes every few steps.
bool PixelRun::settle(Pixel& pixel)
{
    for (;;) {
        if (stopping())
            return false;
        if (try_due(pixel)) {
            take_runs(pixel);
            continue;
        }
        const uint32_t steps = budget(pixel);
        if (steps == 0) {
            if (step_alone(pixel))
                return false;
            continue;
        }
        if (pixel.table == nullptr || pixel.misses > 0)
            return true;
        AloneLane lane{};
        load_lane(lane, 0, pixel);
        const LanesStop stop = m_scaled ? run_lanes<Alone, true>(lane, steps) : run_lanes<Alone, false>(lane, steps);
        pixel.m += stop.steps;
        pixel.n += stop.steps;
        pixel.w = std::complex<double>(lane.wr[0], lane.wi[0]);
        if ((stop.events & 1) != 0 && !resolved_in_lanes(pixel, lane, 0) && step_alone(pixel))
            return false;
    }
}

bool PixelRun::take_next(int lane)
{
    while (m_next < m_pixels.size() && !m_stopped) {
        const size_t place = m_next++;
        const PixelOffset offset = m_pixels[place];
        Pixel& pixel = m_pixel[lane];
        pixel = Pixel{};
        pixel.place = static_cast<uint32_t>(place);
        pixel.orbit = &m_reference.first_orbit();
        pixel.table = table_of(m_tables, 0);
        pixel.m = m_reference.first_index();
        pixel.next_try = pixel.m;
        pixel.fresh = true;
        pixel.delta = std::complex<double>(offset.re * m_step.mantissa, offset.im * m_step.mantissa);
        pixel.dc_exponent = INT64_MIN;
        if (mandelbrot() && pixel.delta != 0.0)
            pixel.dc_exponent = m_step.exponent + exponent_of_larger(pixel.delta.real(), pixel.delta.imag());
        // z0 - Z0 is the pixel's offset, for either set.
        go_on_from(pixel, ScaledComplex{pixel.delta, m_step.exponent});
        if (settle(pixel)) {
            load_lane(m_lanes, lane, pixel);
            m_left[lane] = budget(pixel);
            return m_held[lane] = true;
        }
    }
    return m_held[lane] = false;
}

// A lane without a pixel steps a copy of a held one beside it, which costs nothing while the
// steps wait on each other; its events are those of the copy, and it is copied again.
void PixelRun::mirror_idle_lanes()
{
    const int held = static_cast<int>(std::find(m_held, m_held + lanes, true) - m_held);
    if (held == lanes)
        return;
    WideLanes& l = m_lanes;
    for (int lane = 0; lane < lanes; ++lane) {
        if (m_held[lane])
            continue;
        l.wr[lane] = l.wr[held];
        l.wi[lane] = l.wi[held];
        l.dr[lane] = l.dr[held];
        l.di[lane] = l.di[held];
        l.s[lane] = l.s[held];
        l.low[lane] = l.low[held];
        l.high[lane] = l.high[held];
        l.rebases_here[lane] = l.rebases_here[held];
        l.rebase_to[lane] = l.rebase_to[held];
        l.z[lane] = l.z[held];
    }
}

bool PixelRun::run()
{
    const FlushedSubnormals flushed;
    for (int lane = 0; lane < lanes; ++lane)
        take_next(lane);
    mirror_idle_lanes();
    while (std::find(m_held, m_held + lanes, true) != m_held + lanes) {
        uint32_t budget = steps_between_stop_tests;
        for (int lane = 0; lane < lanes; ++lane)
            if (m_held[lane])
                budget = std::min(budget, m_left[lane]);
        const LanesStop stop = m_scaled ? run_scaled_lanes(m_lanes, budget) : run_plain_lanes(m_lanes, budget);
        if (stopping())
            return false;
        for (int lane = 0; lane < lanes; ++lane) {
            if (!m_held[lane])
                continue;
            Pixel& pixel = m_pixel[lane];
            if ((stop.rebased >> lane & 1) != 0)
                pixel.orbit = &m_reference.rebase_orbit();
            pixel.m = static_cast<uint32_t>((m_lanes.z[lane] - pixel.orbit->values()) / 2);
            pixel.n += stop.steps;
            m_left[lane] -= stop.steps;
            const bool event = (stop.events >> lane & 1) != 0;
            if (!event && m_left[lane] > 0)
                continue;
            pixel.w = std::complex<double>(m_lanes.wr[lane], m_lanes.wi[lane]);
            if ((event && !resolved_in_lanes(pixel, m_lanes, lane) && step_alone(pixel)) || !settle(pixel))
                take_next(lane);
            else {
                load_lane(m_lanes, lane, pixel);
                m_left[lane] = this->budget(pixel);
            }
        }
        mirror_idle_lanes();
    }
    return !m_stopped;
}

}  // namespace

PerturbationEvaluator::PerturbationEvaluator(const DeepReference& reference, ScaledDouble step, uint32_t max_offset,
                                             bool approximation)
    : m_reference(reference), m_step(step), m_scaled(reference.marks_tiny() || step.exponent < scaled_step_exponent)
{
    assert(reference.marks_tiny() || step.exponent >= scaled_step_exponent);
    if (!approximation || step.exponent < deepest_table_step_exponent)
        return;
    // |dc| <= max_offset step sqrt(2): a bound on both axes at once.
    const long double max_dc = to_long_double(step) * max_offset * 1.4142135623730951L;
    m_tables.emplace_back(reference.first_orbit(), reference.first_index(), !reference.julia(), max_dc);
    if (reference.julia())
        m_tables.emplace_back(reference.rebase_orbit(), 1, false, max_dc);
    // Where no run is valid even for neighbouring pixels' differences, the table would only
    // cost its tries.
    const long double nearest = to_long_double(step);
    const auto serves = [&](const ApproximationTable& table) { return table.serves(nearest); };
    if (std::none_of(m_tables.begin(), m_tables.end(), serves))
        m_tables.clear();
}

bool PerturbationEvaluator::escapes(std::span<const PixelOffset> pixels, std::span<Escape> results, uint32_t max_iter,
                                    const std::atomic<bool>* stop, uint64_t* skipped) const
{
    assert(results.size() >= pixels.size() && max_iter <= m_reference.max_iter());
    PixelRun run(m_reference, m_tables, m_step, m_scaled, pixels, results, max_iter, stop);
    const bool finished = run.run();
    if (skipped != nullptr)
        *skipped += run.skipped();
    return finished;
}

size_t PerturbationEvaluator::memory_bytes() const
{
    size_t bytes = 0;
    for (const ApproximationTable& table : m_tables)
        bytes += table.memory_bytes();
    return bytes;
}

}  // namespace korvane
