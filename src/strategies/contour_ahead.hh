#pragma once

#include <array>
#include <cstdint>
#include <emmintrin.h>
#include <memory>
#include <span>
#include <vector>

#include "raster/plot_raster.hh"
#include "strategies/band_stacks.hh"

namespace korvane {

// For each differing neighbour k, the other ring members that touch it (diagonals too):
// the pixels along the colour change. Neighbours by index: up-left, up, up-right, left,
// right, down-left, down, down-right.
inline constexpr std::array<uint8_t, 8> touching_neighbours = {
    0b0000'1010,  // up-left: up, left
    0b0001'1101,  // up: up-left, up-right, left, right
    0b0001'0010,  // up-right: up, right
    0b0110'0011,  // left: up-left, up, down-left, down
    0b1100'0110,  // right: up, up-right, down, down-right
    0b0100'1000,  // down-left: left, down
    0b1011'1000,  // down: left, right, down-left, down-right
    0b0101'0000,  // down-right: right, down
};

// For each set of differing neighbours, bit k for neighbour k, the ring members touching any.
inline constexpr std::array<uint8_t, 256> touching_any = [] {
    std::array<uint8_t, 256> table{};
    for (unsigned differing = 0; differing < table.size(); ++differing)
        for (unsigned k = 0; k < 8; ++k)
            if ((differing >> k) & 1U)
                table[differing] = static_cast<uint8_t>(table[differing] | touching_neighbours[k]);
    return table;
}();

// A ring's eight marks in ring order, four to a vector.
struct RingLanes {
    __m128i first;
    __m128i second;
};

// What a look at a ring tells, bit k for neighbour k.
struct RingMasks {
    unsigned differing;  // of another code, on the screen and calculated
    unsigned free;       // still to be calculated (its escape may be kept)
};

// The pixels a contour trace is going to evaluate, found before it asks for them, so that
// they can be worked out many at a time; and the escapes so worked out, kept until asked.
//
// A pixel the trace holds (seeded, or evaluated and stored) is examined some time later.
// Of two such pixels side by side with different codes, whichever is examined later finds
// the other differing and wants every pixel beside them both that is still not calculated:
// the ring members touching a neighbour are the pixels next to both. So each of those will
// be evaluated, and holds in its turn. Codes never change once known, so this does not
// depend on the order of the trace: every pixel found so is asked for, unless the trace is
// stopped first or a full work list drops a pixel. The escapes are pure, so one kept here
// is what the pixel gives when asked; only what the trace records is counted.
//
// Pixels are slots in a line whose ring lies at fixed distances (rows of stride slots); the
// space marks the slots off its screen, so that every ring of a slot on it lies in the line.
// Every pixel the trace records it holds, so the codes here are the trace's own.
// Held pixels wait by code: those of the band pair being traced are looked at first, so
// that what is worked out is soon asked for and few escapes wait at a time.
class ContourAhead {
public:
    // Slots 0..slots-1 in rows of stride, for codes up to codes, none held.
    void set_up(size_t slots, uint32_t stride, int16_t codes);
    void mark_off_screen(uint32_t slot) { m_marks[slot] = mark_of(off_screen); }

    // The trace holds this pixel, recorded, with this code.
    void hold(uint32_t slot, int16_t code)
    {
        if (m_marks[slot] == mark_of(not_calculated) || m_marks[slot] == mark_of(taken))
            hold_with_mark(slot, mark_of(code), code);
    }

    // The code the trace has recorded for a slot: off_screen, a held pixel's code, else
    // not_calculated (also for one worked out ahead and not yet asked for).
    int16_t recorded_code(uint32_t slot) const
    {
        const uint32_t mark = m_marks[slot];
        return mark > UINT16_MAX ? not_calculated : static_cast<int16_t>(mark);
    }
    // The ring of a slot against a code, by the codes the trace has recorded.
    RingMasks recorded_ring(uint32_t slot, int16_t code) const
    {
        const RingLanes ring = ring_marks(slot);
        const __m128i same = _mm_set1_epi32(static_cast<int>(mark_of(code)));
        const unsigned kept = 0xFFU & ~lane_bits(ring, [](__m128i m) {
            return _mm_cmpeq_epi32(_mm_srli_epi32(m, 16), _mm_setzero_si128());
        });
        const unsigned free = kept | lane_bits(ring, [](__m128i m) { return _mm_cmpeq_epi32(m, _mm_setzero_si128()); });
        const unsigned alike = lane_bits(ring, [&](__m128i m) { return _mm_cmpeq_epi32(m, same); });
        return RingMasks{0xFFU & ~(free | alike), free};
    }
    // The marks of a slot's ring on their way into the cache: it is soon examined.
    void prefetch_ring(uint32_t slot) const
    {
        __builtin_prefetch(&m_marks[slot + static_cast<uint32_t>(m_ring[1])]);
        __builtin_prefetch(&m_marks[slot]);
        __builtin_prefetch(&m_marks[slot + static_cast<uint32_t>(m_ring[6])]);
    }
    // Neighbour k of a slot, by the ring's order (touching_neighbours).
    uint32_t neighbour(uint32_t slot, int k) const { return slot + static_cast<uint32_t>(m_ring[k]); }

    // For a pixel the trace has not recorded: its escape is kept.
    bool kept(uint32_t slot) const { return m_marks[slot] > UINT16_MAX; }
    // The code of a held pixel, recorded or kept.
    int16_t held_code(uint32_t slot) const { return code_at(slot); }
    // The kept escape's steps, for a pixel being recorded: its code is held with it.
    uint32_t take_steps(uint32_t slot)
    {
        const auto entry = static_cast<uint16_t>((m_marks[slot] >> 16) - 1);
        m_marks[slot] &= UINT16_MAX;
        m_free_entries.push_back(entry);
        return m_kept[entry];
    }

    // A slot the trace asks for now, to be worked out in the batch and recorded at once.
    void claim(uint32_t slot)
    {
        if (m_marks[slot] == mark_of(not_calculated))
            m_marks[slot] = mark_of(taken);
    }
    // A taken slot worked out, which the trace will ask for: held with its code, its steps kept.
    void keep(uint32_t slot, uint32_t steps, int16_t code);

    // Escapes worked out ahead and not yet asked for; and all so far.
    size_t waiting() const { return kept_count(); }
    uint64_t worked_out() const { return m_worked_out; }

    // Takes each slot found beside two held pixels of different codes, those beside the pair
    // band_a, band_b first, and adds it to batch from size on, while a held pixel's finds still
    // fit below limit and there is room to keep them. Gives the new size.
    size_t find_wanted(std::span<uint32_t> batch, size_t size, size_t limit, int16_t band_a, int16_t band_b);

private:
    // A mark's low half is a held pixel's code, off_screen, not_calculated or taken (to be
    // worked out in the batch); its high half, for a pixel held and not recorded, one more
    // than the entry in m_kept where its steps wait. The code is read in one load, with no
    // branch, as the trace's look-ahead reads eight of them for every held pixel.
    static constexpr int16_t taken = -2;
    static constexpr uint32_t mark_of(int16_t code) { return static_cast<uint16_t>(code); }
    // Looking ahead stops when its room is full, most_kept at most; a trace's own wants are not
    // kept.
    static constexpr size_t most_kept = UINT16_MAX - 1;

    void hold_with_mark(uint32_t slot, uint32_t mark, int16_t code)
    {
        m_marks[slot] = mark;
        m_held.push_point(code, slot);
    }
    int16_t code_at(uint32_t slot) const { return static_cast<int16_t>(m_marks[slot] & UINT16_MAX); }
    // The marks of a slot's ring, from one load of each
    // row (the last slot's below row reaches the one slot of room past the line).
    RingLanes ring_marks(uint32_t slot) const
    {
        const auto row_from = [&](uint32_t first) {
            return _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&m_marks[first])));
        };
        const __m128 above = row_from(slot - m_stride - 1);  // up-left, up, up-right
        const __m128 beside = row_from(slot - 1);            // left, the slot, right
        const __m128 below = row_from(slot + m_stride - 1);  // down-left, down, down-right
        const __m128 up_right_left = _mm_shuffle_ps(above, beside, _MM_SHUFFLE(0, 0, 2, 2));
        const __m128 right_down_left = _mm_shuffle_ps(beside, below, _MM_SHUFFLE(0, 0, 2, 2));
        return RingLanes{_mm_castps_si128(_mm_shuffle_ps(above, up_right_left, _MM_SHUFFLE(2, 0, 1, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(right_down_left, below, _MM_SHUFFLE(2, 1, 2, 0)))};
    }
    // Bit k set where a test gives neighbour k's lane all ones.
    template <class Test>
    static unsigned lane_bits(const RingLanes& ring, const Test& test)
    {
        return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(test(ring.first)))) |
               static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(test(ring.second)))) << 4;
    }
    size_t kept_count() const { return m_kept_used - m_free_entries.size(); }
    // Looks at a held pixel: adds its finds.
    size_t look_at(uint32_t pixel, std::span<uint32_t> batch, size_t size);

    std::vector<uint32_t> m_marks;
    BandStacks m_held;  // whose neighbours are still to be looked at
    int16_t m_codes = 0;
    std::unique_ptr<uint32_t[]> m_kept;  // steps; plain, so that the store costs nothing until filled
    size_t m_kept_room = 0;
    size_t m_kept_used = 0;  // entries ever used; those freed since wait in m_free_entries
    std::vector<uint16_t> m_free_entries;
    uint64_t m_worked_out = 0;
    std::array<int32_t, 8> m_ring{};
    uint32_t m_stride = 0;
};

}  // namespace korvane
