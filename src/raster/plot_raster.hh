#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "plots/coordinate_tables.hh"

namespace korvane {

// A pixel as the raster addresses it: row * 80 + column / 8, and the column's bit, 0 leftmost.
struct pixel_ref {
    uint16_t byte_index = 0;
    uint8_t bit = 0;
};

// What a pixel holds for the strategies: 1..15 its band colour, 16 inside, 0 not yet
// calculated, -1 (from read_point only) an address outside the screen.
inline constexpr int16_t inside_code = 16;
inline constexpr int16_t not_calculated = 0;
inline constexpr int16_t off_screen = -1;
inline constexpr int color_codes = 16;  // 15 band colours and inside_code
inline constexpr uint8_t inside_color = 1;  // how inside points show while the plot runs

// The mask tables are constant, so they are built by the compiler.
inline constexpr std::array<uint8_t, 8> bit_mask = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
// This pixel and all to its right in the byte / this pixel and all to its left.
inline constexpr std::array<uint8_t, 8> run_start_mask = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
inline constexpr std::array<uint8_t, 8> run_end_mask = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};

inline constexpr size_t raster_pixels = raster_bytes * 8;

// The two bitmaps beside the screen: one bit per pixel for "evaluated" and for "reached
// max_iter", laid out like a screen plane. Bits are only ever set.
class PixelMaps {
public:
    std::array<uint8_t, raster_bytes> done_map{};
    std::array<uint8_t, raster_bytes> inside_map{};
    uint16_t last_byte = raster_bytes - 1;

    void mark_done(uint16_t byte_index, uint8_t bit) { done_map[byte_index] |= bit_mask[bit]; }
    void mark_inside(uint16_t byte_index, uint8_t bit) { inside_map[byte_index] |= bit_mask[bit]; }

    int16_t test_done(uint16_t byte_index, uint8_t bit) const
    {
        return (done_map[byte_index] & bit_mask[bit]) != 0 ? 1 : 0;
    }

    // What read_point can tell from the maps alone: off_screen, not_calculated or
    // inside_code; anything else (-2) means the screen holds the answer.
    int16_t code_from_maps(uint16_t byte_index, uint8_t bit) const
    {
        if (bit >= 8 || byte_index > last_byte)
            return off_screen;
        if (!test_done(byte_index, bit))
            return not_calculated;
        if (inside_map[byte_index] & bit_mask[bit])
            return inside_code;
        return screen_holds_code;
    }

    static constexpr int16_t screen_holds_code = -2;
};

// The pixel store in memory: the 16-colour screen, one palette index per pixel, and the maps.
class PlotRaster : public PixelMaps {
public:
    std::array<uint8_t, raster_pixels> pixels{};

    void plot_pixel(uint16_t byte_index, uint8_t mask, uint8_t color)
    {
        uint8_t* byte_pixels = &pixels[size_t{byte_index} * 8];
        for (int bit = 0; bit < 8; ++bit)
            if (mask & bit_mask[bit])
                byte_pixels[bit] = color & 0x0F;
    }

    // The pixel's color_code as stored, or -1 for an invalid address.
    int16_t read_point(uint16_t byte_index, uint8_t bit) const
    {
        const int16_t code = code_from_maps(byte_index, bit);
        return code != screen_holds_code ? code : static_cast<int16_t>(pixels[size_t{byte_index} * 8 + bit]);
    }

    // One pixel of the screen painted.
    void plot_point(uint16_t byte_index, uint8_t bit, uint8_t color) { pixels[size_t{byte_index} * 8 + bit] = color & 0x0F; }

    void draw_run(uint8_t color, uint8_t mask, uint16_t start, uint16_t byte_count)
    {
        // Whole bytes are one stretch of the screen.
        if (mask == 0xFF) {
            std::fill_n(&pixels[size_t{start} * 8], size_t{byte_count} * 8, static_cast<uint8_t>(color & 0x0F));
            return;
        }
        for (uint16_t i = 0; i < byte_count; ++i)
            plot_pixel(static_cast<uint16_t>(start + i), mask, color);
    }

    void blacken_inside();

    // Byte byte_index of screen plane p (bit p of each pixel's palette index).
    uint8_t plane_byte(int plane, uint16_t byte_index) const;

    uint8_t pixel(int column, int row) const { return pixels[size_t(row) * screen_width + column]; }
};

}  // namespace korvane
