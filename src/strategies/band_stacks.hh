#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/plot_raster.hh"

namespace korvane {

// A free tile's work lists: a stack per colour code that grows as far as it needs, made of
// chunks taken from one pool sized when the tile is set up, so nothing is allocated per
// pixel and no store ever overflows. The pool's memory is touched only as far as it is used.
class BandStacks {
public:
    // Room for this many pixels waiting at once, over all stacks, for codes 1..codes.
    void set_up(size_t most_waiting, int16_t codes);

    // Inline: one of each for every pixel a trace evaluates.
    void push_point(int16_t code, uint32_t pixel);
    void push_seed(int16_t code, uint32_t pixel) { push_point(code, pixel); }
    uint32_t pop_band(int16_t code);
    // The pixel pop_band would give now; a waiting stack's top chunk is never empty.
    uint32_t next_in_band(int16_t code) const { return m_entries[size_t{m_top[code - 1]} * chunk_size + m_fill[code - 1] - 1]; }
    bool band_waiting(int16_t code) const { return m_top[code - 1] != no_chunk; }
    bool empty() const { return m_waiting == 0; }
    bool take_spill(int16_t /*band_a*/, int16_t /*band_b*/, uint32_t& /*pixel*/, int16_t& /*code*/) { return false; }

private:
    static constexpr uint32_t chunk_size = 256;
    static constexpr uint32_t no_chunk = UINT32_MAX;

    std::unique_ptr<uint32_t[]> m_entries;
    size_t m_room = 0;
    std::vector<uint32_t> m_below;  // per chunk: the chunk under it in its stack, or the next free one
    uint32_t m_free = no_chunk;
    std::vector<uint32_t> m_top;
    std::vector<uint32_t> m_fill;  // entries in each top chunk
    size_t m_waiting = 0;
};

inline void BandStacks::push_point(int16_t code, uint32_t pixel)
{
    uint32_t& top = m_top[code - 1];
    uint32_t& fill = m_fill[code - 1];
    if (top == no_chunk || fill == chunk_size) {
        assert(m_free != no_chunk);
        const uint32_t chunk = m_free;
        m_free = m_below[chunk];
        m_below[chunk] = top;
        top = chunk;
        fill = 0;
    }
    m_entries[size_t{top} * chunk_size + fill++] = pixel;
    ++m_waiting;
}

inline uint32_t BandStacks::pop_band(int16_t code)
{
    uint32_t& top = m_top[code - 1];
    uint32_t& fill = m_fill[code - 1];
    const uint32_t pixel = m_entries[size_t{top} * chunk_size + --fill];
    --m_waiting;
    if (fill == 0) {
        const uint32_t chunk = top;
        top = m_below[chunk];
        m_below[chunk] = m_free;
        m_free = chunk;
        fill = chunk_size;  // the chunks below are full
    }
    return pixel;
}

}  // namespace korvane
