#pragma once

#include <mpfr.h>

#include <utility>

namespace korvane {

// One MPFR number, owned: set up at a precision of its own and cleared when it goes. The
// arithmetic is MPFR's own, called on get().
class MpfrNumber {
public:
    MpfrNumber() : MpfrNumber(64) {}
    explicit MpfrNumber(mpfr_prec_t bits) { mpfr_init2(m_value, bits); mpfr_set_zero(m_value, 1); }
    MpfrNumber(const MpfrNumber& other)
    {
        mpfr_init2(m_value, other.precision());
        mpfr_set(m_value, other.m_value, MPFR_RNDN);
    }
    MpfrNumber(MpfrNumber&& other) noexcept : MpfrNumber(MPFR_PREC_MIN) { mpfr_swap(m_value, other.m_value); }
    MpfrNumber& operator=(const MpfrNumber& other)
    {
        if (this != &other) {
            mpfr_set_prec(m_value, other.precision());
            mpfr_set(m_value, other.m_value, MPFR_RNDN);
        }
        return *this;
    }
    MpfrNumber& operator=(MpfrNumber&& other) noexcept
    {
        mpfr_swap(m_value, other.m_value);
        return *this;
    }
    ~MpfrNumber() { mpfr_clear(m_value); }

    mpfr_ptr get() { return m_value; }
    mpfr_srcptr get() const { return m_value; }
    mpfr_prec_t precision() const { return mpfr_get_prec(m_value); }

    // The same value rounded to the nearest at another precision.
    MpfrNumber rounded(mpfr_prec_t bits) const
    {
        MpfrNumber result(bits);
        mpfr_set(result.m_value, m_value, MPFR_RNDN);
        return result;
    }

private:
    mpfr_t m_value;
};

// A point of the plane in MPFR: a deep view's centre, a Julia set's c.
struct DeepPoint {
    MpfrNumber re;
    MpfrNumber im;

    DeepPoint rounded(mpfr_prec_t bits) const { return DeepPoint{re.rounded(bits), im.rounded(bits)}; }
};

}  // namespace korvane
