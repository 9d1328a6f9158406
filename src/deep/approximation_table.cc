#include "deep/approximation_table.hh"

#include <algorithm>
#include <bit>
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
            m_entries.push_back(
                entry_of(merged(run_of(m_entries[below + 2 * k]), run_of(m_entries[below + 2 * k + 1]), max_dc)));
    }
    const size_t from_base = std::min(m_levels[0].size, std::max<size_t>(16, steps / 16));
    m_from_base.reserve(from_base);
    Merged run = run_of(m_entries[0]);
    for (size_t k = 0; k < from_base && run.radius > 0; ++k) {
        if (k > 0)
            run = merged(run, run_of(m_entries[k]), max_dc);
        m_from_base.push_back(entry_of(run));
    }
}

namespace {

// Whether |dz| = |w 2^e| lies below the entry's radius: |dz| in [2^(size - 1), 2^size sqrt(2)),
// the radius in [2^(exponent - 1), 2^exponent), so their exponents decide but where they lie
// within two of each other; there |w 2^(e - radius_exponent)| against the radius' mantissa.
bool fits(const ApproximationEntry& entry, int64_t size, std::complex<double> w, int64_t e)
{
    if (size > entry.radius_exponent || entry.radius == 0)
        return false;
    if (size <= entry.radius_exponent - 2)
        return true;
    const double re = shifted(w.real(), e - entry.radius_exponent);
    const double im = shifted(w.imag(), e - entry.radius_exponent);
    const double radius = entry.radius;
    return re * re + im * im < radius * radius;
}

ApproximationTable::Run run_from(const ApproximationEntry& entry, uint32_t steps)
{
    return ApproximationTable::Run{{entry.a_re, entry.a_im}, entry.a_exponent, {entry.b_re, entry.b_im}, entry.b_exponent,
                                   steps};
}

}  // namespace

ApproximationTable::Run ApproximationTable::longest(uint32_t m, std::complex<double> w, int64_t e, uint32_t most) const
{
    if (m < m_base || most < 4 || m_levels.empty())
        return {};
    const uint32_t offset = m - m_base;
    // Level i holds runs of 4 << i steps from multiples of theirs: those that start at m and
    // fit in most steps. Each is valid on a subset of the last's (its radius no larger).
    int top = static_cast<int>(m_levels.size()) - 1;
    if (offset != 0)
        top = std::min(top, std::countr_zero(offset) - 2);
    top = std::min(top, static_cast<int>(std::bit_width(most)) - 3);
    if (w == 0.0)
        return {};
    const int64_t size = e + exponent_of_larger(w.real(), w.imag());
    if (offset == 0 && !m_from_base.empty()) {
        // The longest run from base that fits, by halving: their radii shrink with length.
        int low = -1;
        int high = static_cast<int>(std::min<size_t>(m_from_base.size(), most / 4)) - 1;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (fits(m_from_base[static_cast<size_t>(middle)], size, w, e))
                low = middle;
            else
                high = middle - 1;
        }
        return low < 0 ? Run{} : run_from(m_from_base[static_cast<size_t>(low)], 4 * static_cast<uint32_t>(low + 1));
    }
    // The levels are tried from the top down: a chain of runs mostly finds the next a level or
    // two below.
    for (int level = top; level >= 0; --level) {
        const Level& at = m_levels[static_cast<size_t>(level)];
        const size_t k = offset >> (level + 2);
        if (k < at.size && fits(m_entries[at.first + k], size, w, e))
            return run_from(m_entries[at.first + k], uint32_t{4} << level);
    }
    return {};
}

bool ApproximationTable::serves(long double dz) const
{
    if (m_levels.empty())
        return false;
    const Level& shortest = m_levels[0];
    for (size_t k = 0; k < shortest.size; ++k)
        if (run_of(m_entries[shortest.first + k]).radius > dz)
            return true;
    return false;
}

size_t ApproximationTable::memory_bytes() const
{
    return (m_entries.capacity() + m_from_base.capacity()) * sizeof(ApproximationEntry) +
           m_levels.capacity() * sizeof(Level);
}

}  // namespace korvane
