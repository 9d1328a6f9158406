#include "strategies/contour_ahead.hh"

#include <algorithm>
#include <bit>

#include "base/prefault.hh"

namespace korvane {

namespace {

// A held pixel's finds number at most eight.
constexpr size_t most_finds = 8;

}  // namespace

void ContourAhead::set_up(size_t slots, uint32_t stride, int16_t codes)
{
    // The marks are all written here, and the kept escapes soon after to the end of their room.
    // One slot of room past the line, for the last row of a ring read four at a time.
    const size_t line = slots + 1;
    if (m_marks.capacity() < line) {
        m_marks.clear();
        m_marks.reserve(line);
        prefault(m_marks.data(), line * sizeof m_marks[0]);
    }
    m_marks.assign(line, mark_of(not_calculated));
    m_held.set_up(slots, codes);
    m_codes = codes;
    // Far fewer wait at a time than there are pixels.
    const size_t room = std::min(most_kept, slots / 8 + most_finds);
    if (m_kept_room < room) {
        m_kept = std::make_unique_for_overwrite<uint32_t[]>(room);
        prefault(m_kept.get(), room * sizeof m_kept[0]);
        m_kept_room = room;
    }
    m_kept_used = 0;
    m_worked_out = 0;
    m_free_entries.clear();
    m_free_entries.reserve(m_kept_room);
    const auto s = static_cast<int32_t>(stride);
    m_ring = {-s - 1, -s, -s + 1, -1, 1, s - 1, s, s + 1};
    m_stride = stride;
}

void ContourAhead::keep(uint32_t slot, uint32_t steps, int16_t code)
{
    size_t entry = m_kept_used;
    if (m_free_entries.empty()) {
        ++m_kept_used;
    } else {
        entry = m_free_entries.back();
        m_free_entries.pop_back();
    }
    m_kept[entry] = steps;
    ++m_worked_out;
    hold_with_mark(slot, mark_of(code) | static_cast<uint32_t>(entry + 1) << 16, code);
}

size_t ContourAhead::look_at(uint32_t pixel, std::span<uint32_t> batch, size_t size)
{
    // The codes alone: a pixel worked out ahead is held with its code.
    const RingLanes ring = ring_marks(pixel);
    const __m128i low_half = _mm_set1_epi32(UINT16_MAX);
    const __m128i same = _mm_set1_epi32(static_cast<int>(mark_of(code_at(pixel))));
    const __m128i is_taken = _mm_set1_epi32(static_cast<int>(mark_of(taken)));
    const unsigned free = lane_bits(ring, [&](__m128i m) {
        return _mm_cmpeq_epi32(_mm_and_si128(m, low_half), _mm_setzero_si128());
    });
    const unsigned alike_or_taken = lane_bits(ring, [&](__m128i m) {
        const __m128i code = _mm_and_si128(m, low_half);
        return _mm_or_si128(_mm_cmpeq_epi32(code, same), _mm_cmpeq_epi32(code, is_taken));
    });
    const unsigned wanted = touching_any[0xFFU & ~(free | alike_or_taken)];
    for (unsigned finds = wanted & free; finds != 0; finds &= finds - 1) {
        const uint32_t neighbour = pixel + m_ring[std::countr_zero(finds)];
        m_marks[neighbour] = mark_of(taken);
        batch[size++] = neighbour;
    }
    return size;
}

size_t ContourAhead::find_wanted(std::span<uint32_t> batch, size_t size, size_t limit, int16_t band_a, int16_t band_b)
{
    // A pixel held later than another of a pair finds the pair itself, so each held pixel is
    // looked at once, against the codes known by then; the newest first, where the trace is.
    // The pair's own come first, as they are soon asked for; when they run out, those of the
    // other codes fill the batch, which would otherwise go to the lanes a few pixels at a time.
    const auto room = [&] { return size + most_finds <= limit && kept_count() + size + most_finds <= m_kept_room; };
    const auto look_at_held = [&](int16_t code) {
        while (room() && m_held.band_waiting(code))
            size = look_at(m_held.pop_band(code), batch, size);
    };
    for (const int16_t code : {band_a, band_b})
        if (code >= 1)
            look_at_held(code);
    for (int16_t code = 1; code <= m_codes && room() && !m_held.empty(); ++code)
        look_at_held(code);
    return size;
}

}  // namespace korvane
