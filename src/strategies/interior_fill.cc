/*
 * Presents the classic raster to fill_lines as one long line that can be searched, read and
 * painted, then runs that fill over it. Searches look for done or undone pixels in the done map,
 * while paint turns a span of positions into masked byte runs for draw_run. A position is split
 * the same way throughout: position / 8 is the byte, position % 8 the bit.
 */
#include "strategies/interior_fill.hh"

#include <algorithm>
#include <bit>
#include <cstring>

namespace korvane {

namespace {

// The classic screen as one line of pixels, painted a byte at a time through masks.
class ClassicLine {
public:
    explicit ClassicLine(PlotRaster& raster) : m_raster(raster) {}

    uint32_t lines() const { return 1; }
    // last_byte is itself part of the line, hence the one added: 99 gives 800 pixels.
    uint32_t line_length() const { return (uint32_t{m_raster.last_byte} + 1) * 8; }
    pixel_ref pixel(uint32_t /*line*/, uint32_t position) const
    {
        return pixel_ref{static_cast<uint16_t>(position / 8), static_cast<uint8_t>(position % 8)};
    }
    // Sixty-four pixels a load of the done map where eight bytes remain, else eight a byte;
    // the first pixel in the high bit. What lies past the line's end is not looked at.
    uint32_t next(uint32_t /*line*/, uint32_t position, bool done) const
    {
        const uint32_t length = line_length();
        // Inverting the map when undone pixels are wanted lets both searches look for the first
        // set bit.
        const uint64_t flip = done ? 0 : ~uint64_t{0};
        while (position < length) {
            const uint32_t byte_index = position / 8;
            const uint32_t start = position % 8;
            if (byte_index + sizeof(uint64_t) <= m_raster.done_map.size()) {
                uint64_t word = 0;
                std::memcpy(&word, &m_raster.done_map[byte_index], sizeof word);
                // The swap puts the lowest-addressed byte on top, so leading zeros count pixels in
                // order; the shift drops those before position. From position 19 the load covers
                // pixels 16 to 79, and the next starts at 80.
                const uint64_t found = (__builtin_bswap64(word) ^ flip) & (~uint64_t{0} >> start);
                if (found != 0)
                    return std::min(length, byte_index * 8 + static_cast<uint32_t>(std::countl_zero(found)));
                position = byte_index * 8 + 64;
                continue;
            }
            const auto found = static_cast<uint8_t>((m_raster.done_map[byte_index] ^ flip) & run_start_mask[start]);
            if (found != 0)
                return byte_index * 8 + static_cast<uint32_t>(std::countl_zero(found));
            position = byte_index * 8 + 8;
        }
        return length;
    }
    int16_t read(pixel_ref pixel) const { return m_raster.read_point(pixel.byte_index, pixel.bit); }
    static int16_t inside() { return inside_code; }

    // Both ends are included, and first_position must not exceed last_position. Positions 5 to 18
    // paint the end of byte 0, all of byte 1 and the start of byte 2.
    void paint(uint32_t line, uint32_t first_position, uint32_t last_position, int16_t code)
    {
        const auto color = static_cast<uint8_t>(code);
        const pixel_ref first = pixel(line, first_position);
        const pixel_ref last = pixel(line, last_position);
        // Within one byte both masks must apply together, or pixels outside the span would be
        // painted.
        if (last.byte_index == first.byte_index) {
            m_raster.draw_run(color, run_start_mask[first.bit] & run_end_mask[last.bit], first.byte_index, 1);
            return;
        }
        m_raster.draw_run(color, run_start_mask[first.bit], first.byte_index, 1);
        const auto middle_bytes = static_cast<uint16_t>(last.byte_index - first.byte_index - 1);
        if (middle_bytes > 0)
            m_raster.draw_run(color, 0xFF, static_cast<uint16_t>(first.byte_index + 1), middle_bytes);
        m_raster.draw_run(color, run_end_mask[last.bit], last.byte_index, 1);
    }

private:
    PlotRaster& m_raster;
};

}  // namespace

void interior_fill(PlotRaster& raster)
{
    ClassicLine line(raster);
    fill_lines(line);
}

}  // namespace korvane
