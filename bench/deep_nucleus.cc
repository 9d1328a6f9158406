// Finds a small copy of the Mandelbrot set near a point, for deep views to look at: the
// period of the copy whose atom domain holds the point (the step at which |z| is smallest
// before it escapes), then Newton's method in MPFR for that copy's nucleus c, where z_p(c) = 0,
// and its size, 1 / |beta lambda^2| with lambda the product of 2 z_j over the period and beta
// the sum of 1 / (2 z_1 ... 2 z_j).
//
//   deep_nucleus RE,IM [PERIOD]
//
// prints "RE,IM SIZE PERIOD". The point's digits set the precision: give it a few more than
// the depth of the copy sought (a copy of size 1e-100 lies about 1e-50 from a point where
// the set spirals, such as i).

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "deep/deep_coordinates.hh"
#include "deep/mpfr_number.hh"

namespace korvane {
namespace {

// z and dz/dc of one orbit, in MPFR.
class Orbit {
public:
    Orbit(const DeepPoint& c, mpfr_prec_t bits)
        : m_c(c.rounded(bits)), m_z{MpfrNumber(bits), MpfrNumber(bits)}, m_dz{MpfrNumber(bits), MpfrNumber(bits)},
          m_a(bits), m_b(bits)
    {
    }

    // z <- z^2 + c, and dz <- 2 z dz + 1 before it.
    void step()
    {
        multiply(m_dz, m_z, m_dz);
        mpfr_mul_2ui(m_dz.re.get(), m_dz.re.get(), 1, MPFR_RNDN);
        mpfr_mul_2ui(m_dz.im.get(), m_dz.im.get(), 1, MPFR_RNDN);
        mpfr_add_ui(m_dz.re.get(), m_dz.re.get(), 1, MPFR_RNDN);
        multiply(m_z, m_z, m_z);
        mpfr_add(m_z.re.get(), m_z.re.get(), m_c.re.get(), MPFR_RNDN);
        mpfr_add(m_z.im.get(), m_z.im.get(), m_c.im.get(), MPFR_RNDN);
    }

    const DeepPoint& z() const { return m_z; }
    const DeepPoint& dz() const { return m_dz; }

    // out = x y; out may be x or y.
    void multiply(DeepPoint& out, const DeepPoint& x, const DeepPoint& y)
    {
        mpfr_mul(m_a.get(), x.re.get(), y.re.get(), MPFR_RNDN);
        mpfr_mul(m_b.get(), x.im.get(), y.im.get(), MPFR_RNDN);
        mpfr_sub(m_a.get(), m_a.get(), m_b.get(), MPFR_RNDN);
        mpfr_mul(m_b.get(), x.re.get(), y.im.get(), MPFR_RNDN);
        mpfr_fma(out.im.get(), x.im.get(), y.re.get(), m_b.get(), MPFR_RNDN);
        mpfr_set(out.re.get(), m_a.get(), MPFR_RNDN);
    }

private:
    DeepPoint m_c;
    DeepPoint m_z;
    DeepPoint m_dz;
    MpfrNumber m_a;
    MpfrNumber m_b;
};

// log2 |x|, about.
double log2_magnitude(const DeepPoint& x)
{
    MpfrNumber magnitude(64);
    mpfr_hypot(magnitude.get(), x.re.get(), x.im.get(), MPFR_RNDN);
    if (mpfr_zero_p(magnitude.get()))
        return -1e300;
    long exponent = 0;
    const double mantissa = mpfr_get_d_2exp(&exponent, magnitude.get(), MPFR_RNDN);
    return std::log2(mantissa) + static_cast<double>(exponent);
}

// log2 |x| about, from the larger part's exponent.
long magnitude_exponent(const DeepPoint& x)
{
    long exponent = LONG_MIN;
    for (const MpfrNumber* part : {&x.re, &x.im})
        if (!mpfr_zero_p(part->get()))
            exponent = std::max(exponent, static_cast<long>(mpfr_get_exp(part->get())));
    return exponent;
}

long atom_period(const DeepPoint& c, mpfr_prec_t bits, long most)
{
    Orbit orbit(c, bits);
    long period = 1;
    double smallest = 1e300;
    for (long n = 1; n <= most; ++n) {
        orbit.step();
        const double magnitude = log2_magnitude(orbit.z());
        if (magnitude > 1)
            break;
        if (magnitude < smallest) {
            smallest = magnitude;
            period = n;
        }
    }
    return period;
}

// c <- c - z_p / z_p', until the step is below 2^-bits of the point.
void newton(DeepPoint& c, mpfr_prec_t bits, long period)
{
    MpfrNumber norm(bits);
    MpfrNumber t(bits);
    for (int round = 0; round < 100; ++round) {
        Orbit orbit(c, bits);
        for (long n = 0; n < period; ++n)
            orbit.step();
        const DeepPoint& z = orbit.z();
        const DeepPoint& d = orbit.dz();
        // z / d = z conj(d) / |d|^2
        mpfr_sqr(norm.get(), d.re.get(), MPFR_RNDN);
        mpfr_fma(norm.get(), d.im.get(), d.im.get(), norm.get(), MPFR_RNDN);
        DeepPoint step{MpfrNumber(bits), MpfrNumber(bits)};
        mpfr_mul(t.get(), z.im.get(), d.im.get(), MPFR_RNDN);
        mpfr_fma(step.re.get(), z.re.get(), d.re.get(), t.get(), MPFR_RNDN);
        mpfr_mul(t.get(), z.re.get(), d.im.get(), MPFR_RNDN);
        mpfr_fms(step.im.get(), z.im.get(), d.re.get(), t.get(), MPFR_RNDN);
        mpfr_div(step.re.get(), step.re.get(), norm.get(), MPFR_RNDN);
        mpfr_div(step.im.get(), step.im.get(), norm.get(), MPFR_RNDN);
        if (!mpfr_number_p(step.re.get()) || !mpfr_number_p(step.im.get()))
            break;
        mpfr_sub(c.re.get(), c.re.get(), step.re.get(), MPFR_RNDN);
        mpfr_sub(c.im.get(), c.im.get(), step.im.get(), MPFR_RNDN);
        const long exponent = magnitude_exponent(step);
        if (exponent == LONG_MIN || exponent < -bits + 16)
            return;
    }
    std::fprintf(stderr, "deep_nucleus: Newton's method did not settle\n");
    std::exit(1);
}

double copy_size(const DeepPoint& c, mpfr_prec_t bits, long period, long& size_exponent)
{
    Orbit orbit(c, bits);
    DeepPoint lambda{MpfrNumber(bits), MpfrNumber(bits)};
    DeepPoint beta{MpfrNumber(bits), MpfrNumber(bits)};
    mpfr_set_ui(lambda.re.get(), 1, MPFR_RNDN);
    mpfr_set_ui(beta.re.get(), 1, MPFR_RNDN);
    MpfrNumber norm(bits);
    for (long n = 1; n < period; ++n) {
        orbit.step();
        orbit.multiply(lambda, lambda, orbit.z());
        mpfr_mul_2ui(lambda.re.get(), lambda.re.get(), 1, MPFR_RNDN);
        mpfr_mul_2ui(lambda.im.get(), lambda.im.get(), 1, MPFR_RNDN);
        // beta += 1 / lambda = conj(lambda) / |lambda|^2
        mpfr_sqr(norm.get(), lambda.re.get(), MPFR_RNDN);
        mpfr_fma(norm.get(), lambda.im.get(), lambda.im.get(), norm.get(), MPFR_RNDN);
        MpfrNumber part(bits);
        mpfr_div(part.get(), lambda.re.get(), norm.get(), MPFR_RNDN);
        mpfr_add(beta.re.get(), beta.re.get(), part.get(), MPFR_RNDN);
        mpfr_div(part.get(), lambda.im.get(), norm.get(), MPFR_RNDN);
        mpfr_sub(beta.im.get(), beta.im.get(), part.get(), MPFR_RNDN);
    }
    MpfrNumber size(bits);
    mpfr_hypot(size.get(), lambda.re.get(), lambda.im.get(), MPFR_RNDN);
    mpfr_sqr(size.get(), size.get(), MPFR_RNDN);
    mpfr_hypot(norm.get(), beta.re.get(), beta.im.get(), MPFR_RNDN);
    mpfr_mul(size.get(), size.get(), norm.get(), MPFR_RNDN);
    mpfr_ui_div(size.get(), 1, size.get(), MPFR_RNDN);
    return mpfr_get_d_2exp(&size_exponent, size.get(), MPFR_RNDN);
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv)
{
    using namespace korvane;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: deep_nucleus RE,IM [PERIOD]\n");
        return 2;
    }
    DeepPoint point;
    const std::string fault = read_deep_point(argv[1], point);
    if (!fault.empty()) {
        std::fprintf(stderr, "deep_nucleus: %s\n", fault.c_str());
        return 2;
    }
    // Twice the point's bits, for a copy about as deep as the point's distance squared.
    const mpfr_prec_t bits = 2 * std::max(point.re.precision(), point.im.precision()) + 64;
    point = point.rounded(bits);
    const long period = argc == 3 ? std::atol(argv[2]) : atom_period(point, bits, 1000000);
    newton(point, bits, period);
    long size_exponent = 0;
    const double size = copy_size(point, bits, period, size_exponent);
    if (!std::isfinite(size) || size == 0 || size_exponent > 0 || log2_magnitude(point) > 2) {
        std::fprintf(stderr, "deep_nucleus: no small copy of period %ld settled there\n", period);
        return 1;
    }
    const ScaledDouble scaled_size{size, static_cast<int32_t>(size_exponent)};
    std::printf("%s %s %ld\n", format_deep_point(point, view_precision(point, scaled_size / 1000)).c_str(),
                format_deep_span(scaled(size, static_cast<int32_t>(size_exponent))).c_str(), period);
    return 0;
}
