#include "deep/approximation_table.hh"

#include <algorithm>
#include <cmath>

#include "deep/power_of_two.hh"

namespace korvane {

namespace {

using Complex = std::complex<long double>;

// A run as it is merged, in 80 bits.
struct Merged {
    Complex a;
    Complex b;
    long double radius;
};

Complex times(Complex x, Complex y)
{
    return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
}

long double magnitude(Complex x) { return std::hypot(x.real(), x.imag()); }

// The single step from z: dz <- 2 z dz + dc, while |dz| <= 2^-52 |z| (so that dz^2 <=
// 2^-53 |2 z dz|), and never where the pixel could escape beside the orbit: |z + dz|^2
// <= |z|^2 (1 + 2^-51)^2 stays below 4 for |z|^2 below 4 (1 - 2^-40).
Merged single_step(Complex z, bool with_dc)
{
    const long double norm = z.real() * z.real() + z.imag() * z.imag();
    const long double radius = norm < 4 * (1 - 0x1p-40L) ? std::ldexp(std::sqrt(norm), -52) : 0;
    return Merged{2.0L * z, with_dc ? 1.0L : 0.0L, radius};
}

// x, then y.
Merged merged(const Merged& x, const Merged& y, long double max_dc)
{
    // After x, |dz| <= |A_x| |dz| + |B_x| max_dc must stay below y's radius.
    const long double a = magnitude(x.a);
    const long double room = y.radius - magnitude(x.b) * max_dc;
    long double radius = 0;
    if (room > 0)
        radius = a > 0 ? std::min(x.radius, room / a) : x.radius;
    return Merged{times(y.a, x.a), times(y.a, x.b) + y.b, radius};
}

struct Split {
    double re;
    double im;
    int32_t exponent;
};

Split split(Complex x)
{
    const long double larger = std::max(std::fabs(x.real()), std::fabs(x.imag()));
    if (larger == 0)
        return {};
    int exponent = 0;
    std::frexp(larger, &exponent);
    return Split{static_cast<double>(std::ldexp(x.real(), -exponent)), static_cast<double>(std::ldexp(x.imag(), -exponent)),
                 exponent};
}

bool finite(Complex x) { return std::isfinite(x.real()) && std::isfinite(x.imag()); }

ApproximationEntry entry_of(const Merged& run)
{
    if (!(run.radius > 0) || !std::isfinite(run.radius) || !finite(run.a) || !finite(run.b))
        return ApproximationEntry{};
    const Split a = split(run.a);
    const Split b = split(run.b);
    int exponent = 0;
    const long double radius = std::frexp(run.radius, &exponent);
    return ApproximationEntry{a.re, a.im, b.re, b.im, a.exponent, b.exponent,
                              static_cast<float>(radius * (1 - 0x1p-20L)), exponent};  // rounded down
}

Complex joined(double re, double im, int32_t exponent)
{
    const long double power = long_power_of_two(exponent);
    return {re * power, im * power};
}

Merged run_of(const ApproximationEntry& entry)
{
    return Merged{joined(entry.a_re, entry.a_im, entry.a_exponent), joined(entry.b_re, entry.b_im, entry.b_exponent),
                  entry.radius * long_power_of_two(entry.radius_exponent)};
}

}  // namespace

ApproximationTable::ApproximationTable(const ReferenceOrbit& orbit, uint32_t base, bool with_dc, long double max_dc)
    : m_base(base)
{
    // Steps from base to the orbit's last value but one: each lands on a value it holds.
    const size_t steps = orbit.size() > base + 1 ? orbit.size() - 1 - base : 0;
    size_t total = 0;
    for (size_t l = 2; (size_t{1} << l) <= steps; ++l) {
        m_levels.push_back(Level{total, steps >> l});
        total += steps >> l;
    }
    m_entries.reserve(total);

    if (m_levels.empty())
        return;
    for (size_t k = 0; k < m_levels[0].size; ++k) {
        const uint32_t first = base + static_cast<uint32_t>(4 * k);
        Merged run = single_step(orbit.extended(first), with_dc);
        for (uint32_t m = first + 1; m < first + 4; ++m)
            run = merged(run, single_step(orbit.extended(m), with_dc), max_dc);
        m_entries.push_back(entry_of(run));
    }
    for (size_t level = 1; level < m_levels.size(); ++level) {
        const size_t below = m_levels[level - 1].first;
        for (size_t k = 0; k < m_levels[level].size; ++k)
            m_entries.push_back(entry_of(merged(run_of(m_entries[below + 2 * k]), run_of(m_entries[below + 2 * k + 1]), max_dc)));
    }
}

ApproximationTable::Run ApproximationTable::longest(uint32_t m, std::complex<double> w, int32_t e, uint32_t most) const
{
    if (m < m_base)
        return {};
    const uint32_t offset = m - m_base;
    const ApproximationEntry* best = nullptr;
    uint32_t best_steps = 0;
    for (size_t level = 0; level < m_levels.size(); ++level) {
        const uint32_t steps = uint32_t{4} << level;
        if ((offset & (steps - 1)) != 0 || steps > most || (offset >> (level + 2)) >= m_levels[level].size)
            break;
        const ApproximationEntry& entry = m_entries[m_levels[level].first + (offset >> (level + 2))];
        // |dz| < radius as |w 2^(e - radius_exponent)| < the radius' mantissa: 0 where the
        // radius is far the larger, infinite (or NaN) where it is far the smaller.
        const double scale = power_of_two(int64_t{e} - entry.radius_exponent);
        const double re = w.real() * scale;
        const double im = w.imag() * scale;
        const double radius = entry.radius;
        if (!(re * re + im * im < radius * radius))
            break;
        best = &entry;
        best_steps = steps;
    }
    if (best == nullptr)
        return {};
    return Run{{best->a_re, best->a_im}, best->a_exponent, {best->b_re, best->b_im}, best->b_exponent, best_steps};
}

size_t ApproximationTable::memory_bytes() const
{
    return m_entries.capacity() * sizeof(ApproximationEntry) + m_levels.capacity() * sizeof(Level);
}

}  // namespace korvane
