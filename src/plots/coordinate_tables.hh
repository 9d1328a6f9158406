#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "plots/preset_table.hh"

namespace korvane {

// The arithmetic is defined on the x87 extended format.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be x87 80-bit extended");

inline constexpr uint16_t bytes_per_row = 80;
inline constexpr int16_t screen_width = 640;
inline constexpr int16_t largest_screen_height = 480;
inline constexpr size_t raster_bytes = size_t{bytes_per_row} * largest_screen_height;  // 38400

// The screen limits and the pixel-to-plane mapping of one plot.
struct CoordinateTables {
    int16_t max_x = 0;
    int16_t max_y = 0;
    uint16_t last_byte = 0;
    std::array<double, bytes_per_row> x_of_byte{};
    std::array<double, 8> x_of_bit{};
    std::array<double, largest_screen_height> y_of_row{};
    double x_byte_step = 0;
    double y_step = 0;
};

// width is 640 and height 480 or 350: the screens the graphics modes give.
void build_coordinate_tables(CoordinateTables& tables, int16_t width, int16_t height, const View& view);

}  // namespace korvane
