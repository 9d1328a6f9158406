#pragma once

#include <atomic>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "deep/mpfr_number.hh"
#include "deep/scaled_double.hh"

namespace korvane {

// A value of an orbit nearer 0 than this, on both axes, is tiny: a double's exponent still
// holds it, but not beside the far smaller differences of the pixels of views deeper than
// scaled_step_exponent, which then take it from its full form.
inline constexpr int tiny_exponent = -500;
// Views whose pixel step lies below 2^scaled_step_exponent keep their differences scaled.
inline constexpr int scaled_step_exponent = -900;

// A value of an orbit as x 2^exponent: a double's bits with an exponent of its own, which a
// tiny value needs.
struct OrbitValue {
    std::complex<double> x;
    int32_t exponent = 0;
};

// One orbit of z <- z^2 + c iterated in MPFR, its values kept as doubles for the pixels: re
// and im of each, 16 bytes a step. With marks_tiny, a tiny value is kept whole beside them,
// and among them re is a NaN and im the number of the tiny value, which its rare readers
// look up. The MPFR state stays, so that the
// orbit goes on to a higher limit without starting again.
class ReferenceOrbit {
public:
    ReferenceOrbit(const DeepPoint& start, const DeepPoint& c, mpfr_prec_t bits, bool marks_tiny);

    // Iterates on until z_0 .. z_last are held or the orbit has escaped, its last value the
    // first with |z|^2 >= 4. The stop is tested, and the steps done added to progress, every
    // 1024 steps; false when stopped, with the orbit held as far as it got.
    bool extend(uint32_t last, const std::atomic<bool>* stop = nullptr, std::atomic<uint64_t>* progress = nullptr);

    uint32_t size() const { return static_cast<uint32_t>(m_values.size() / 2); }
    bool escaped() const { return m_escaped; }
    // re, im of z_0, z_1, ...; NaN and the tiny value's number where one is marked.
    const double* values() const { return m_values.data(); }
    // z_m: its double, or the tiny value.
    OrbitValue value(uint32_t m) const
    {
        const double re = m_values[2 * static_cast<size_t>(m)];
        if (!std::isnan(re))
            return OrbitValue{{re, m_values[2 * static_cast<size_t>(m) + 1]}, 0};
        return tiny_value(m);
    }
    // z_m in 80 bits (0 below their range).
    std::complex<long double> extended(uint32_t m) const;
    mpfr_prec_t precision() const { return m_z.re.precision(); }
    size_t memory_bytes() const;

private:
    OrbitValue tiny_value(uint32_t m) const;
    void hold_current();

    DeepPoint m_z;
    DeepPoint m_c;
    MpfrNumber m_re2;
    MpfrNumber m_im2;
    MpfrNumber m_product;
    MpfrNumber m_norm;
    bool m_marks_tiny;
    bool m_escaped = false;
    std::vector<double> m_values;
    std::vector<OrbitValue> m_tiny;
};

// The orbits a deep view's pixels follow, each pixel only its difference from them. For the
// Mandelbrot set the orbit of 0 with c at the centre: z_1 is the centre, where the pixels
// start, and z_0 = 0 where a pixel goes on after rebasing. For the Julia set of c the orbit of
// the centre, where the pixels start, and the orbit of 0 for rebasing.
class DeepReference {
public:
    // At the precision that tells apart pixels finest_step apart around the centre
    // (view_precision); tiny values marked for steps below 2^scaled_step_exponent.
    DeepReference(const DeepPoint& centre, const std::optional<DeepPoint>& julia_c, ScaledDouble finest_step);

    // Iterates the orbits on until they serve pixels up to max_iter steps (or have escaped);
    // false when stopped, as ReferenceOrbit::extend, with max_iter() as it was. progress
    // counts the steps of both orbits.
    bool extend(uint32_t max_iter, const std::atomic<bool>* stop = nullptr, std::atomic<uint64_t>* progress = nullptr);
    uint32_t max_iter() const { return m_max_iter; }

    bool julia() const { return m_rebase.has_value(); }
    // Pixels start on the first orbit at first_index() and go on from the start of the
    // second after rebasing; for the Mandelbrot set they are the same.
    const ReferenceOrbit& first_orbit() const { return m_first; }
    const ReferenceOrbit& rebase_orbit() const { return m_rebase ? *m_rebase : m_first; }
    uint32_t first_index() const { return julia() ? 0 : 1; }

    bool marks_tiny() const { return m_marks_tiny; }
    mpfr_prec_t precision() const { return m_first.precision(); }
    size_t memory_bytes() const;

private:
    bool m_marks_tiny;
    ReferenceOrbit m_first;
    std::optional<ReferenceOrbit> m_rebase;
    uint32_t m_max_iter = 0;
};

}  // namespace korvane
