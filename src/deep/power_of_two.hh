#pragma once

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

inline double power_of_two(int64_t k)
{
    if (k < -1022)
        return 0;
    if (k > 1023)
        return std::numeric_limits<double>::infinity();
    return std::bit_cast<double>(static_cast<uint64_t>(k + 1023) << 52);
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
