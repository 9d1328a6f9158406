#pragma once

#include <cmath>
#include <cstdint>

namespace korvane {

// A real number as a double's significand with an exponent of its own, mantissa x 2^exponent:
// the 53 bits of a double far beyond its range, for a deep view's span and pixel step (a
// span of 1e-4000 is about 2^-13288).
struct ScaledDouble {
    double mantissa = 0;  // 0.5 <= |mantissa| < 1, or 0
    int32_t exponent = 0;

    bool operator==(const ScaledDouble&) const = default;
};

// x written as mantissa x 2^exponent with the mantissa in [0.5, 1), exactly.
inline ScaledDouble scaled(double x, int32_t exponent = 0)
{
    int shift = 0;
    const double mantissa = std::frexp(x, &shift);
    return mantissa == 0 ? ScaledDouble{} : ScaledDouble{mantissa, exponent + shift};
}

// 0 or an infinity beyond the 80-bit format's range.
inline long double to_long_double(ScaledDouble x) { return std::ldexp(static_cast<long double>(x.mantissa), x.exponent); }

inline ScaledDouble operator*(ScaledDouble x, double factor) { return scaled(x.mantissa * factor, x.exponent); }
inline ScaledDouble operator/(ScaledDouble x, double divisor) { return scaled(x.mantissa / divisor, x.exponent); }

}  // namespace korvane
