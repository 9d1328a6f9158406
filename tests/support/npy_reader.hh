#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvane::testing {

// A NumPy array of 32-bit unsigned little-endian numbers in two dimensions, C order, as a
// reader of our own takes it: format 1.0, a header that is a dictionary of the three keys
// NumPy writes, the whole header a multiple of 64 bytes, and exactly the data it promises.
struct ReadNpy {
    std::string error;  // empty when it was read
    uint32_t rows = 0;
    uint32_t columns = 0;
    std::vector<uint32_t> values;  // row after row
    size_t header_bytes = 0;
};

ReadNpy read_npy(std::span<const uint8_t> bytes);
ReadNpy read_npy_file(const std::string& path);

}  // namespace korvane::testing
