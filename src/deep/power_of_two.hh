#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace korvane {

// Powers of two made from their bits: a multiply by one scales exactly (unless it leaves the
// format's range), where ldexp and frexp, which the deep evaluator needs at every rescaling,
// take tens of cycles. Below the normal range they give 0, above it infinity.
static_assert(std::numeric_limits<long double>::digits == 64, "the x87 80-bit format");

// 2^k for k in [-1022, 1023], a double's normal exponents.
inline double normal_power_of_two(int64_t k) { return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52); }

inline double power_of_two(int64_t k)
{
    if (k < -1022)
        return 0;
    if (k > 1023)
        return std::numeric_limits<double>::infinity();
    return normal_power_of_two(k);
}

// x 2^shift for shifts beyond a double's exponent range, in two multiplies: x may be as large
// as 2^1000 and its result still within range.
inline double shifted(double x, int64_t shift)
{
    if (shift >= -1022 && shift <= 1023)
        return x * normal_power_of_two(shift);
    if (shift < -2100)  // below any double for any x a double holds
        return 0;
    const int64_t half = shift / 2;
    return x * power_of_two(half) * power_of_two(shift - half);
}

inline long double long_power_of_two(int64_t k)
{
    if (k < -16382)
        return 0;
    if (k > 16383)
        return std::numeric_limits<long double>::infinity();
    unsigned char bits[sizeof(long double)] = {};
    const uint64_t significand = uint64_t{1} << 63;
    const auto exponent = static_cast<uint16_t>(k + 16383);
    std::memcpy(bits, &significand, sizeof significand);
    std::memcpy(bits + 8, &exponent, sizeof exponent);
    long double power = 0;
    std::memcpy(&power, bits, sizeof power);
    return power;
}

// frexp's exponent of the larger of |a| and |b|, finite and not both 0: from their bits (which
// order as the magnitudes do, their signs dropped) where it is normal.
inline int exponent_of_larger(double a, double b)
{
    const uint64_t bits = std::max(std::bit_cast<uint64_t>(a) << 1, std::bit_cast<uint64_t>(b) << 1);
    const auto field = static_cast<int>(bits >> 53);
    if (field != 0)
        return field - 1022;
    int exponent = 0;
    std::frexp(std::max(std::fabs(a), std::fabs(b)), &exponent);
    return exponent;
}

// frexp's exponent: |x| lies in [2^(e-1), 2^e). x is finite and not 0.
inline int binary_exponent(long double x)
{
    uint16_t field = 0;
    unsigned char bits[sizeof(long double)];
    std::memcpy(bits, &x, sizeof x);
    std::memcpy(&field, bits + 8, sizeof field);
    field &= 0x7fff;
    if (field == 0) {  // subnormal
        int exponent = 0;
        std::frexp(x, &exponent);
        return exponent;
    }
    return field - 16382;
}

}  // namespace korvane
