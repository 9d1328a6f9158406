#pragma once

// What the movie tests share: pictures compared by their peak signal-to-noise ratio.

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "support/png_reader.hh"

namespace korvane::testing {

// The peak signal-to-noise ratio of b against a, in decibels, over every channel of
// pictures of the same size; infinite when they are the same.
inline double psnr(std::span<const uint8_t> a, std::span<const uint8_t> b)
{
    if (a.size() != b.size() || a.empty())
        return -std::numeric_limits<double>::infinity();
    double squares = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double difference = double(a[i]) - double(b[i]);
        squares += difference * difference;
    }
    if (squares == 0)
        return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / squares);
}

// A truecolour picture's pixels, three bytes each; an indexed one's through its palette.
inline std::vector<uint8_t> rgb_of(const ReadPng& png)
{
    if (png.palette.empty())
        return png.pixels;
    std::vector<uint8_t> rgb;
    for (const uint8_t index : png.pixels)
        rgb.insert(rgb.end(), {png.palette[index].red, png.palette[index].green, png.palette[index].blue});
    return rgb;
}

}  // namespace korvane::testing
