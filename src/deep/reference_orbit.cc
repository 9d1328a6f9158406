/*
 * Iterates z <- z^2 + c in MPFR and keeps each value as two doubles, from which pixels are then
 * computed as differences. Extending an orbit tests the held value for escape, makes the next one
 * from the same squares and stores it; the MPFR state stays in step with the last value stored, so
 * a later call resumes there. Values too near 0 go to a side table, reached through a marked
 * entry. A deep reference runs one orbit for the Mandelbrot set and two for a Julia set, raising
 * its limit only once they all reach it.
 */
#include "deep/reference_orbit.hh"

#include <algorithm>
#include <cmath>
#include <limits>

#include "deep/deep_coordinates.hh"
#include "deep/power_of_two.hh"

namespace korvane {

namespace {

constexpr uint32_t steps_between_stop_tests = 1024;

// An MPFR exponent e means |x| lies in [2^(e-1), 2^e), so this accepts |x| < 2^-500. Zero has no
// such exponent and has to be tested first.
bool is_tiny(mpfr_srcptr x) { return mpfr_zero_p(x) || mpfr_get_exp(x) <= tiny_exponent; }

}  // namespace

ReferenceOrbit::ReferenceOrbit(const DeepPoint& start, const DeepPoint& c, mpfr_prec_t bits, bool marks_tiny)
    : m_z(start.rounded(bits)), m_c(c.rounded(bits)), m_re2(bits), m_im2(bits), m_product(bits), m_norm(64),
      m_marks_tiny(marks_tiny)
{
}

void ReferenceOrbit::hold_current()
{
    const mpfr_srcptr re = m_z.re.get();
    const mpfr_srcptr im = m_z.im.get();
    if (m_marks_tiny && is_tiny(re) && is_tiny(im)) {
        // Both parts' bits below the larger's exponent.
        mpfr_exp_t exponent = mpfr_zero_p(re) ? (mpfr_zero_p(im) ? 0 : mpfr_get_exp(im)) : mpfr_get_exp(re);
        // The larger exponent serves both parts: with -600 for re and -650 for im, both are
        // multiplied by 2^600, leaving |re| in [0.5, 1) and |im| near 2^-50.
        if (!mpfr_zero_p(im))
            exponent = std::max(exponent, mpfr_get_exp(im));
        MpfrNumber part(64);
        mpfr_mul_2si(part.get(), re, -exponent, MPFR_RNDN);
        const double re_bits = mpfr_get_d(part.get(), MPFR_RNDN);
        mpfr_mul_2si(part.get(), im, -exponent, MPFR_RNDN);
        m_values.push_back(std::numeric_limits<double>::quiet_NaN());
        // Taken before the push below, the table's size is the index that the new entry gets.
        m_values.push_back(static_cast<double>(m_tiny.size()));
        m_tiny.push_back(OrbitValue{{re_bits, mpfr_get_d(part.get(), MPFR_RNDN)}, static_cast<int32_t>(exponent)});
        return;
    }
    m_values.push_back(mpfr_get_d(re, MPFR_RNDN));
    m_values.push_back(mpfr_get_d(im, MPFR_RNDN));
}

bool ReferenceOrbit::extend(uint32_t last, const std::atomic<bool>* stop, std::atomic<uint64_t>* progress)
{
    // An empty orbit is let through first, since size() - 1 would wrap round to the largest
    // uint32_t.
    if (m_escaped || (size() > 0 && size() - 1 >= last))
        return true;
    // This may move the values, so a pointer got from values() before the call must be fetched
    // again.
    m_values.reserve(2 * (static_cast<size_t>(last) + 1));
    if (m_values.empty())
        hold_current();
    uint32_t since_test = 0;
    while (size() - 1 < last) {
        // z_{size - 1} is held: its squares tell whether it escaped and make the next.
        mpfr_sqr(m_re2.get(), m_z.re.get(), MPFR_RNDN);
        mpfr_sqr(m_im2.get(), m_z.im.get(), MPFR_RNDN);
        mpfr_add(m_norm.get(), m_re2.get(), m_im2.get(), MPFR_RNDN);
        // The test comes before the step, so z_last itself is held untested: with c = 1 the orbit
        // is 0, 1, 2, and extend(2) leaves escaped() false, while extend(3) finds the norm 4 and
        // sets it.
        if (mpfr_cmp_ui(m_norm.get(), 4) >= 0) {
            m_escaped = true;
            break;
        }
        // The product needs the old re and im, so it is formed before either is overwritten; the
        // new re needs only the squares.
        mpfr_mul(m_product.get(), m_z.re.get(), m_z.im.get(), MPFR_RNDN);
        mpfr_mul_2ui(m_product.get(), m_product.get(), 1, MPFR_RNDN);
        mpfr_add(m_z.im.get(), m_product.get(), m_c.im.get(), MPFR_RNDN);
        mpfr_sub(m_z.re.get(), m_re2.get(), m_im2.get(), MPFR_RNDN);
        mpfr_add(m_z.re.get(), m_z.re.get(), m_c.re.get(), MPFR_RNDN);
        hold_current();
        if (++since_test == steps_between_stop_tests) {
            if (progress != nullptr)
                progress->fetch_add(since_test, std::memory_order_relaxed);
            since_test = 0;
            if (stop != nullptr && stop->load(std::memory_order_relaxed))
                return false;
        }
    }
    if (progress != nullptr)
        progress->fetch_add(since_test, std::memory_order_relaxed);
    return true;
}

OrbitValue ReferenceOrbit::tiny_value(uint32_t m) const
{
    // Valid only where the entry's re is a NaN; elsewhere the second double is an ordinary im, not
    // an index.
    return m_tiny[static_cast<size_t>(m_values[2 * static_cast<size_t>(m) + 1])];
}

std::complex<long double> ReferenceOrbit::extended(uint32_t m) const
{
    const OrbitValue z = value(m);
    const long double power = long_power_of_two(z.exponent);
    return {z.x.real() * power, z.x.imag() * power};
}

size_t ReferenceOrbit::memory_bytes() const
{
    return m_values.capacity() * sizeof(double) + m_tiny.capacity() * sizeof(OrbitValue);
}

DeepReference::DeepReference(const DeepPoint& centre, const std::optional<DeepPoint>& julia_c, ScaledDouble finest_step)
    : m_marks_tiny(finest_step.exponent < scaled_step_exponent),
      m_first(julia_c ? centre : DeepPoint{}, julia_c ? *julia_c : centre, view_precision(centre, finest_step),
              m_marks_tiny)
{
    // Built here because precision() reads the first orbit, so both orbits run at the same number
    // of bits.
    if (julia_c)
        m_rebase.emplace(DeepPoint{}, *julia_c, precision(), m_marks_tiny);
}

bool DeepReference::extend(uint32_t max_iter, const std::atomic<bool>* stop, std::atomic<uint64_t>* progress)
{
    // A pixel makes its escape test at max_iter steps on z_{max_iter + first_index()}.
    if (!m_first.extend(max_iter + first_index(), stop, progress))
        return false;
    if (m_rebase && !m_rebase->extend(max_iter, stop, progress))
        return false;
    // A later call with a lower limit leaves the higher one standing, as the orbits never shrink.
    m_max_iter = std::max(m_max_iter, max_iter);
    return true;
}

size_t DeepReference::memory_bytes() const
{
    return m_first.memory_bytes() + (m_rebase ? m_rebase->memory_bytes() : 0);
}

}  // namespace korvane
