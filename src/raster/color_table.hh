#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/band_palette.hh"

namespace korvane {

inline constexpr size_t color_table_size = 4096;

// Band colour 1..bands of each escape count 0..4095.
struct ColorTable {
    std::array<uint8_t, color_table_size> color_of_count{};
    uint16_t log_colors = 0;  // 1 once the logged table has been built
    uint16_t bands = classic_bands;

    // The band colour of an escaped point; counts beyond the table are halved into 2048..4095.
    uint8_t color_of(uint32_t count) const
    {
        while (count >= color_table_size)
            count >>= 1;
        return color_of_count[count];
    }
};

// The last entry filled for this limit.
uint16_t color_limit(uint32_t max_iter);

// Cyclic: the count taken round the bands. Logged: each run of counts of one logged level is
// the next band, round the bands again.
void build_color_table(ColorTable& table, uint32_t max_iter, ColorScheme scheme, uint16_t bands = classic_bands);
void build_cyclic_colors(ColorTable& table, uint32_t max_iter, uint16_t bands = classic_bands);
void build_logged_colors(ColorTable& table, uint32_t max_iter, uint16_t bands = classic_bands);

}  // namespace korvane
