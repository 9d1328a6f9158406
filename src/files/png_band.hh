#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "files/png_format.hh"

namespace korvane {

// Some consecutive full rows of a picture, compressed on their own so that bands can be
// compressed on several threads at once and joined in order into one zlib stream.
struct CompressedBand {
    int rows = 0;
    std::vector<uint8_t> deflated;  // raw deflate, no zlib header, ending in a full flush
    uint32_t adler = 1;             // adler32 of the uncompressed rows
    uint64_t length = 0;            // their uncompressed bytes, filter bytes included
};

// Whole rows of palette indices, one byte a pixel, format.width a row. Pure and thread-safe.
CompressedBand compress_band(const PngFormat& format, std::span<const uint8_t> pixels);

}  // namespace korvane
