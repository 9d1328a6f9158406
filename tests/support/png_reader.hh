#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/palette.hh"

namespace korvane::testing {

// A PNG as libpng reads it back: an indexed picture's rows, one byte a pixel whatever the
// bit depth (a truecolour one's three, red, green, blue), its palette and its pHYs.
struct ReadPng {
    std::string error;  // empty when libpng read it all
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 0;
    int color_type = -1;
    std::vector<Rgb> palette;
    std::vector<uint8_t> pixels;
    struct Phys {
        uint32_t across;
        uint32_t down;
        int unit;
    };
    std::optional<Phys> phys;
    struct Chunk {
        std::string type;
        uint32_t length;
    };
    std::vector<Chunk> chunks;  // in file order
};

ReadPng read_png(std::span<const uint8_t> bytes);
ReadPng read_png_file(const std::string& path);

}  // namespace korvane::testing
