#include "strategies/band_stacks.hh"

#include <cassert>

namespace korvane {

void BandStacks::set_up(size_t most_waiting, int16_t codes)
{
    // Each stack may hold one chunk that is not full.
    const auto stacks = static_cast<size_t>(codes);
    const size_t chunks = (most_waiting + chunk_size - 1) / chunk_size + stacks;
    if (m_room < chunks * chunk_size) {
        m_room = chunks * chunk_size;
        m_entries = std::make_unique_for_overwrite<uint32_t[]>(m_room);
    }
    m_below.resize(chunks);
    for (size_t i = 0; i < chunks; ++i)
        m_below[i] = i + 1 < chunks ? static_cast<uint32_t>(i + 1) : no_chunk;
    m_free = 0;
    m_top.assign(stacks, no_chunk);
    m_fill.assign(stacks, 0);
    m_waiting = 0;
}

void BandStacks::push_point(int16_t code, uint32_t pixel)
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

uint32_t BandStacks::pop_band(int16_t code)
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
