#include "deep/perturbation.hh"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <complex>

#include "deep/perturbation_lanes.hh"
#include "deep/power_of_two.hh"

namespace korvane {

namespace {

using Complex = std::complex<long double>;

constexpr double scaled_low = 0x1p-800;
constexpr uint32_t never = UINT32_MAX;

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
    uint32_t next_try;  // the m at which the table is tried again
    uint32_t misses;    // tries in a row that found no run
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
    static constexpr int lanes = PerturbationLanes::size;

    bool mandelbrot() const { return !m_reference.julia(); }
    Complex dc(const Pixel& pixel) const;
    uint32_t budget(const Pixel& pixel) const;
    void finish(const Pixel& pixel, uint32_t count) { m_results[pixel.place] = Escape{count, std::min(count, m_max_iter)}; }
    void go_on_from(Pixel& pixel, Complex dz);
    void rebase(Pixel& pixel, Complex z);
    bool step_alone(Pixel& pixel);
    void take_runs(Pixel& pixel);
    bool settle(Pixel& pixel);
    bool take_next(int lane);
    void load_lane(int lane);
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

    size_t m_next = 0;
    PerturbationLanes m_lanes{};
    Pixel m_pixel[lanes]{};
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

Complex scaled_by(std::complex<double> x, int64_t exponent)
{
    const long double power = long_power_of_two(exponent);
    return {x.real() * power, x.imag() * power};
}

Complex PixelRun::dc(const Pixel& pixel) const
{
    return mandelbrot() ? scaled_by(pixel.delta, m_step.exponent) : 0;
}

// The steps the pixel may take in the lanes before it needs more than they do: its escape
// test at the limit, its rebasing at the orbit's last value, a try of the table.
uint32_t PixelRun::budget(const Pixel& pixel) const
{
    uint32_t steps = std::min(pixel.orbit->size() - 1 - pixel.m, m_max_iter - pixel.n);
    if (pixel.table != nullptr && pixel.next_try != never)
        steps = std::min(steps, pixel.next_try - pixel.m);
    return std::min(steps, steps_between_stop_tests);
}

// dz held as w 2^e: plain views as a double; scaled ones with w and dc 2^-e within a power of
// two of 1 for the larger of them.
void PixelRun::go_on_from(Pixel& pixel, Complex dz)
{
    if (!m_scaled) {
        pixel.w = std::complex<double>(static_cast<double>(dz.real()), static_cast<double>(dz.imag()));
        return;
    }
    const Complex c = dc(pixel);
    const long double larger = std::max({std::fabs(dz.real()), std::fabs(dz.imag()), std::fabs(c.real()), std::fabs(c.imag())});
    if (larger != 0)
        pixel.e = binary_exponent(larger);
    const long double scale = long_power_of_two(-pixel.e);
    pixel.w = std::complex<double>(static_cast<double>(dz.real() * scale), static_cast<double>(dz.imag() * scale));
}

void PixelRun::rebase(Pixel& pixel, Complex z)
{
    pixel.orbit = &m_reference.rebase_orbit();
    pixel.table = table_of(m_tables, m_reference.julia() ? 1 : 0);
    pixel.m = 0;
    pixel.next_try = table_base(m_reference, pixel.orbit);
    pixel.misses = 0;
    go_on_from(pixel, z);
}

// The pixel's step at m in 80 bits, with every test: true when its escape is known.
bool PixelRun::step_alone(Pixel& pixel)
{
    Complex orbit = pixel.orbit->extended(pixel.m);
    Complex dz = scaled_by(pixel.w, pixel.e);
    Complex z = orbit + dz;
    if (z.real() * z.real() + z.imag() * z.imag() >= 4) {
        finish(pixel, pixel.n);
        return true;
    }
    if (pixel.n >= m_max_iter) {
        finish(pixel, inside_count(m_max_iter));
        return true;
    }
    // |z| < |dz| as |z 2^-e| < |w|, which neither underflows nor overflows where it matters.
    const Complex scaled_z = z * long_power_of_two(-pixel.e);
    const long double w_norm = std::norm(Complex(pixel.w.real(), pixel.w.imag()));
    if (std::norm(scaled_z) < w_norm || pixel.m + 1 == pixel.orbit->size()) {
        rebase(pixel, z);
        orbit = pixel.orbit->extended(0);
        dz = z;
        z = orbit + dz;
    }
    const Complex t = orbit + z;
    const Complex next(t.real() * dz.real() - t.imag() * dz.imag(), t.real() * dz.imag() + t.imag() * dz.real());
    ++pixel.m;
    ++pixel.n;
    go_on_from(pixel, next + dc(pixel));
    return false;
}

// The longest runs of the table one after another, while they are valid.
void PixelRun::take_runs(Pixel& pixel)
{
    bool took = false;
    for (;;) {
        const ApproximationTable::Run run = pixel.table->longest(pixel.m, pixel.w, pixel.e, m_max_iter - pixel.n);
        if (run.steps == 0)
            break;
        const Complex dz = scaled_by(pixel.w, pixel.e);
        const Complex c = dc(pixel);
        const Complex next(run.a.real() * dz.real() - run.a.imag() * dz.imag() +
                               (run.b.real() * c.real() - run.b.imag() * c.imag()),
                           run.a.real() * dz.imag() + run.a.imag() * dz.real() +
                               (run.b.real() * c.imag() + run.b.imag() * c.real()));
        pixel.m += run.steps;
        pixel.n += run.steps;
        m_skipped += run.steps;
        go_on_from(pixel, next);
        took = true;
    }
    // A pixel whose difference has outgrown the runs tries again later, and less often as
    // it keeps missing: the runs of a difference that has grown seldom fit it again before
    // it rebases.
    pixel.misses = took ? 1 : pixel.misses + 1;
    pixel.next_try = aligned_try(pixel.m + (uint32_t{4} << std::min(pixel.misses, uint32_t{6})),
                                 table_base(m_reference, pixel.orbit));
}

// Takes the pixel on until it can go into the lanes (true) or its escape is known (false).
bool PixelRun::settle(Pixel& pixel)
{
    for (;;) {
        if (pixel.table != nullptr && pixel.m >= pixel.next_try && pixel.n < m_max_iter) {
            take_runs(pixel);
            continue;
        }
        if (budget(pixel) > 0)
            return true;
        if (step_alone(pixel))
            return false;
    }
}

bool PixelRun::take_next(int lane)
{
    while (m_next < m_pixels.size()) {
        const size_t place = m_next++;
        const PixelOffset offset = m_pixels[place];
        Pixel& pixel = m_pixel[lane];
        pixel = Pixel{};
        pixel.place = static_cast<uint32_t>(place);
        pixel.orbit = &m_reference.first_orbit();
        pixel.table = table_of(m_tables, 0);
        pixel.m = m_reference.first_index();
        pixel.next_try = pixel.m;
        pixel.delta = std::complex<double>(offset.re * m_step.mantissa, offset.im * m_step.mantissa);
        // z0 - Z0 is the pixel's offset, for either set.
        go_on_from(pixel, scaled_by(pixel.delta, m_step.exponent));
        if (settle(pixel)) {
            load_lane(lane);
            return m_held[lane] = true;
        }
    }
    return m_held[lane] = false;
}

void PixelRun::load_lane(int lane)
{
    const Pixel& pixel = m_pixel[lane];
    PerturbationLanes& lanes = m_lanes;
    lanes.wr[lane] = pixel.w.real();
    lanes.wi[lane] = pixel.w.imag();
    const double dc_scale = mandelbrot() ? power_of_two(m_step.exponent - int64_t{pixel.e}) : 0;
    lanes.dr[lane] = pixel.delta.real() * dc_scale;
    lanes.di[lane] = pixel.delta.imag() * dc_scale;
    lanes.s[lane] = power_of_two(pixel.e);
    const bool still = pixel.w == 0.0 && lanes.dr[lane] == 0 && lanes.di[lane] == 0;
    lanes.low[lane] = still ? 0 : scaled_low;
    lanes.z[lane] = pixel.orbit->values() + 2 * static_cast<size_t>(pixel.m);
}

// A lane without a pixel steps a copy of a held one beside it, which costs nothing while the
// steps wait on each other; its events are those of the copy, and it is copied again.
void PixelRun::mirror_idle_lanes()
{
    const int held = static_cast<int>(std::find(m_held, m_held + lanes, true) - m_held);
    if (held == lanes)
        return;
    PerturbationLanes& l = m_lanes;
    for (int lane = 0; lane < lanes; ++lane) {
        if (m_held[lane])
            continue;
        l.wr[lane] = l.wr[held];
        l.wi[lane] = l.wi[held];
        l.dr[lane] = l.dr[held];
        l.di[lane] = l.di[held];
        l.s[lane] = l.s[held];
        l.low[lane] = l.low[held];
        l.z[lane] = l.z[held];
    }
}

bool PixelRun::run()
{
    for (int lane = 0; lane < lanes; ++lane)
        take_next(lane);
    mirror_idle_lanes();
    while (std::find(m_held, m_held + lanes, true) != m_held + lanes) {
        uint32_t budget = steps_between_stop_tests;
        for (int lane = 0; lane < lanes; ++lane)
            if (m_held[lane])
                budget = std::min(budget, this->budget(m_pixel[lane]));
        const LanesStop stop = m_scaled ? run_scaled_lanes(m_lanes, budget) : run_plain_lanes(m_lanes, budget);
        if (m_stop != nullptr && m_stop->load(std::memory_order_relaxed))
            return false;
        for (int lane = 0; lane < lanes; ++lane) {
            if (!m_held[lane])
                continue;
            Pixel& pixel = m_pixel[lane];
            pixel.m += stop.steps;
            pixel.n += stop.steps;
            pixel.w = std::complex<double>(m_lanes.wr[lane], m_lanes.wi[lane]);
            const bool event = (stop.events >> lane & 1) != 0;
            if (!event && this->budget(pixel) > 0 && !(pixel.table != nullptr && pixel.m >= pixel.next_try))
                continue;
            if ((event && step_alone(pixel)) || !settle(pixel))
                take_next(lane);
            else
                load_lane(lane);
        }
        mirror_idle_lanes();
    }
    return true;
}

}  // namespace

PerturbationEvaluator::PerturbationEvaluator(const DeepReference& reference, ScaledDouble step, uint32_t max_offset,
                                             bool approximation)
    : m_reference(reference), m_step(step), m_scaled(reference.marks_tiny() || step.exponent < scaled_step_exponent)
{
    assert(reference.marks_tiny() || step.exponent >= scaled_step_exponent);
    if (!approximation)
        return;
    // |dc| <= max_offset step sqrt(2): a bound on both axes at once.
    const long double max_dc = std::ldexp(static_cast<long double>(step.mantissa), step.exponent) * max_offset * 1.4142135623730951L;
    m_tables.emplace_back(reference.first_orbit(), reference.first_index(), !reference.julia(), max_dc);
    if (reference.julia())
        m_tables.emplace_back(reference.rebase_orbit(), 1, false, max_dc);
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
