#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/pixel_size.hh"
#include "files/byte_output.hh"

namespace korvane {

// A picture's escape counts as a NumPy array, format 1.0: 32-bit unsigned little-endian, rows
// by columns in row order. Written as its rows arrive, in order from the top, so that no more
// of it is ever held than the rows in hand: the header first, then each row's counts as they
// are in memory.
class NpyWriter {
public:
    static_assert(std::endian::native == std::endian::little, "the counts are written as they lie in memory");

    NpyWriter(PixelSize size, ByteOutput& output) : m_size(size), m_output(output) {}

    // Each an empty string, or what went wrong; after a failure the file is not worth finishing.
    [[nodiscard]] std::string begin();
    // Whole rows, width counts each.
    [[nodiscard]] std::string add(std::span<const uint32_t> counts);
    // Checks that every row came.
    [[nodiscard]] std::string finish() const;

private:
    PixelSize m_size;
    ByteOutput& m_output;
    uint32_t m_rows = 0;  // rows added so far
    bool m_begun = false;
};

// The header of such an array, padded as NumPy pads it: room for a longer first axis, and the
// whole a multiple of 64 bytes, ending in a newline.
std::vector<uint8_t> npy_header(PixelSize size);

}  // namespace korvane
