/*
 * Prepares the chunk pool for a tile: every chunk starts on the free list and every stack empty.
 */
#include "strategies/band_stacks.hh"

namespace korvane {

void BandStacks::set_up(size_t most_waiting, int16_t codes)
{
    // Each stack may hold one chunk that is not full.
    const auto stacks = static_cast<size_t>(codes);
    // For 1000 waiting pixels and 17 codes, 1000 rounds up to 4 chunks, and 17 more make 21.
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

}  // namespace korvane
