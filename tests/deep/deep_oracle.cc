/*
 * Iterates one pixel directly in MPFR, giving the tests a count to compare faster evaluators with.
 * The precision comes first, from the view's centre and step, and the coordinates, the constant
 * and the iteration then carry it. No state passes between calls, so each pixel works its
 * precision out again.
 */
#include "deep_oracle.hh"

#include <algorithm>
#include <cmath>

namespace korvane {

mpfr_prec_t oracle_precision(const DeepView& view)
{
    MpfrNumber magnitude(64);
    mpfr_hypot(magnitude.get(), view.centre.re.get(), view.centre.im.get(), MPFR_RNDU);
    MpfrNumber step(64);
    mpfr_set_d(step.get(), view.step.mantissa, MPFR_RNDN);
    mpfr_mul_2si(step.get(), step.get(), view.step.exponent, MPFR_RNDN);
    mpfr_div(magnitude.get(), magnitude.get(), step.get(), MPFR_RNDU);
    mpfr_log2(magnitude.get(), magnitude.get(), MPFR_RNDU);
    const double bits = mpfr_get_d(magnitude.get(), MPFR_RNDU);
    // A centre of size 1 with a step of 2^-100 gives 100 + 64 = 164 bits.
    return std::max<mpfr_prec_t>(64, static_cast<mpfr_prec_t>(std::ceil(bits)) + 64);
}

Escape oracle_escape(const DeepView& view, PixelOffset offset)
{
    const mpfr_prec_t bits = oracle_precision(view);
    MpfrNumber re(bits);
    MpfrNumber im(bits);
    MpfrNumber step(64);
    mpfr_set_d(step.get(), view.step.mantissa, MPFR_RNDN);
    mpfr_mul_2si(step.get(), step.get(), view.step.exponent, MPFR_RNDN);
    // A 64-bit step times a long fits in 128 bits, so only the sum below rounds.
    MpfrNumber part(128);
    mpfr_mul_si(part.get(), step.get(), offset.re, MPFR_RNDN);
    mpfr_add(re.get(), view.centre.re.get(), part.get(), MPFR_RNDN);
    mpfr_mul_si(part.get(), step.get(), offset.im, MPFR_RNDN);
    mpfr_add(im.get(), view.centre.im.get(), part.get(), MPFR_RNDN);
    // Outside a Julia set c is the pixel itself, and must be taken before the loop overwrites re
    // and im.
    DeepPoint c = view.julia ? view.julia->rounded(bits) : DeepPoint{re, im};
    MpfrNumber re2(bits);
    MpfrNumber im2(bits);
    MpfrNumber norm(bits);
    for (uint32_t n = 0;; ++n) {
        mpfr_sqr(re2.get(), re.get(), MPFR_RNDN);
        mpfr_sqr(im2.get(), im.get(), MPFR_RNDN);
        mpfr_add(norm.get(), re2.get(), im2.get(), MPFR_RNDN);
        if (mpfr_cmp_ui(norm.get(), 4) >= 0)
            return Escape{n, n};
        if (n >= view.max_iter)
            return Escape{inside_count(view.max_iter), view.max_iter};
        // im goes first because it needs the old re; re is then rebuilt from the saved squares.
        mpfr_mul(im.get(), im.get(), re.get(), MPFR_RNDN);
        mpfr_mul_2ui(im.get(), im.get(), 1, MPFR_RNDN);
        mpfr_add(im.get(), im.get(), c.im.get(), MPFR_RNDN);
        mpfr_sub(re.get(), re2.get(), im2.get(), MPFR_RNDN);
        mpfr_add(re.get(), re.get(), c.re.get(), MPFR_RNDN);
    }
}

}  // namespace korvane
