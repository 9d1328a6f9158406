#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/pixel_size.hh"
#include "raster/plot_raster.hh"

namespace korvane {

// The palette index a code shows as in the finished picture, inside being the inside
// points' code: they and pixels never reached are black.
inline uint8_t shown_color(int16_t code, int16_t inside)
{
    return code == inside || code <= 0 ? 0 : static_cast<uint8_t>(code);
}

// What a picture's counts hold for a pixel shown inside: one that reached the limit, and one
// that no evaluation or fill reached, which shows as inside too.
inline constexpr uint32_t counted_inside = UINT32_MAX;

// The count kept for an evaluated pixel of this code: an escaped pixel's count is the steps it
// took.
inline uint32_t kept_count(uint32_t steps, int16_t code, int16_t inside)
{
    return code == inside ? counted_inside : steps;
}

// A free view's tile: one colour code per pixel (not_calculated, a band 1..255, the inside
// points' code one above the last band), with a frame of off_screen around it, so that every
// neighbour of a pixel in the tile has an address and the ring needs no test at the edges.
// Pixels are 32-bit indices into the framed rows. With counts, each pixel's count lies beside
// its code (counted_inside until one is set), in the same places. Sized when the tile is set
// up; its storage is kept from tile to tile.
class TileRaster {
public:
    void set_up(PixelSize size, bool counts = false)
    {
        const auto [width, height] = size;
        m_width = width;
        m_height = height;
        m_stride = width + 2;
        m_codes.assign(size_t{m_stride} * (height + 2), not_calculated);
        for (uint32_t column = 0; column < m_stride; ++column) {
            m_codes[column] = off_screen;
            m_codes[size_t{height + 1} * m_stride + column] = off_screen;
        }
        for (uint32_t row = 1; row <= height; ++row) {
            m_codes[size_t{row} * m_stride] = off_screen;
            m_codes[size_t{row} * m_stride + width + 1] = off_screen;
        }
        if (counts)
            m_counts.assign(m_codes.size(), counted_inside);
        else
            m_counts.clear();
    }

    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    uint32_t stride() const { return m_stride; }
    uint32_t index(uint32_t column, uint32_t row) const { return (row + 1) * m_stride + column + 1; }
    uint32_t column_of(uint32_t index) const { return index % m_stride - 1; }
    uint32_t row_of(uint32_t index) const { return index / m_stride - 1; }

    int16_t code(uint32_t index) const { return m_codes[index]; }
    void set_code(uint32_t index, int16_t code) { m_codes[index] = code; }
    // The colours of count pixels of a row, from column on, into out (shown_color).
    void copy_colors(uint32_t row, uint32_t column, uint32_t count, int16_t inside, uint8_t* out) const
    {
        const auto first = m_codes.begin() + index(column, row);
        std::transform(first, first + count, out, [inside](int16_t code) { return shown_color(code, inside); });
    }
    void fill(uint32_t first, uint32_t last, int16_t code)
    {
        std::fill(m_codes.begin() + first, m_codes.begin() + last + 1, code);
    }

    bool keeps_counts() const { return !m_counts.empty(); }
    uint32_t count(uint32_t index) const { return m_counts[index]; }
    void set_count(uint32_t index, uint32_t count) { m_counts[index] = count; }
    void fill_counts(uint32_t first, uint32_t last, uint32_t count)
    {
        std::fill(m_counts.begin() + first, m_counts.begin() + last + 1, count);
    }
    // The counts of count pixels of a row, from column on, into out.
    void copy_counts(uint32_t row, uint32_t column, uint32_t count, uint32_t* out) const
    {
        std::copy_n(m_counts.begin() + index(column, row), count, out);
    }

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_stride = 2;
    std::vector<int16_t> m_codes;
    std::vector<uint32_t> m_counts;  // empty without counts
};
}  // namespace korvane
