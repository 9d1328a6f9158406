#include "strategies/work_lists.hh"

#include <cassert>

#include "strategies/plot_hooks.hh"

namespace korvane {

void WorkLists::push_far(int16_t code, pixel_ref pixel)
{
    ++far_spill_top;
    far_spill[far_spill_top] = work_entry{pixel.byte_index, pixel.bit, static_cast<uint8_t>(code)};
}

void WorkLists::spill_point(int16_t code, pixel_ref pixel)
{
    if (near_spill_top < near_spill_limit) {
        ++near_spill_top;
        near_spill[near_spill_top] = work_entry{pixel.byte_index, pixel.bit, static_cast<uint8_t>(code)};
        return;
    }
    if (far_spill_top >= far_spill_limit)
        compact_far_spill();
    if (far_spill_top < far_spill_limit) {
        push_far(code, pixel);
        return;
    }
    m_hooks.bell();  // the pixel stays painted but is never examined
}

void WorkLists::push_seed(int16_t code, pixel_ref pixel)
{
    if (push_band(code, pixel))
        return;
    // The border and the probe are far fewer pixels than the far spill holds.
    assert(far_spill_top < far_spill_limit);
    push_far(code, pixel);
}

template <size_t N>
SpillPop WorkLists::pop_spill(std::array<work_entry, N>& list, int16_t& top, int16_t band_a, int16_t band_b)
{
    while (top >= 0 && list[top].color == taken_mark)
        --top;
    // Entries above the first one of the pair go back to their band stacks on the way down.
    while (top >= 0) {
        work_entry& entry = list[top];
        const int16_t code = entry.color;
        if (code == band_a || code == band_b) {
            entry.color = taken_mark;
            --top;
            return SpillPop{code, pixel_ref{entry.byte_index, entry.bit}};
        }
        if (code >= 1 && code <= color_codes) {
            if (band_top[code - 1] >= band_stack_limit)
                return SpillPop{blocked_by_full_band, {}};
            push_band(code, pixel_ref{entry.byte_index, entry.bit});
            entry.color = taken_mark;
        }
        --top;
    }
    return SpillPop{empty_list, {}};
}

SpillPop WorkLists::pop_near_spill(int16_t band_a, int16_t band_b)
{
    return pop_spill(near_spill, near_spill_top, band_a, band_b);
}

SpillPop WorkLists::pop_far_spill(int16_t band_a, int16_t band_b)
{
    return pop_spill(far_spill, far_spill_top, band_a, band_b);
}

bool WorkLists::take_spill(int16_t band_a, int16_t band_b, pixel_ref& pixel, int16_t& code)
{
    SpillPop taken{empty_list, {}};
    if (near_spill_top >= 0)
        taken = pop_near_spill(band_a, band_b);
    else if (far_spill_top >= 0)
        taken = pop_far_spill(band_a, band_b);
    if (taken.code < 1)
        return false;
    pixel = taken.pixel;
    code = taken.code;
    return true;
}

int16_t WorkLists::any_band_pending() const
{
    for (int16_t top : band_top)
        if (top >= 0)
            return 1;
    return -1;
}

// A neighbour beyond the byte's ends (no carry here) or beyond the screen counts as settled.
bool WorkLists::neighbours_settled(const work_entry& entry) const
{
    for (int k = 0; k < 8; ++k) {
        const uint16_t byte_index = static_cast<uint16_t>(entry.byte_index + byte_delta[k]);
        const int bit = entry.bit + bit_delta[k];
        if (bit < 0 || bit > 7 || byte_index > m_raster.last_byte)
            continue;
        if (!m_raster.test_done(byte_index, static_cast<uint8_t>(bit)))
            return false;
    }
    return true;
}

void WorkLists::compact_far_spill()
{
    // The entry moved down into place j is not tested again in this pass, and the
    // entry at the top when the pass ends is never tested.
    for (int16_t j = 0; j < far_spill_top; ++j) {
        if (!neighbours_settled(far_spill[j]))
            continue;
        far_spill[j] = far_spill[far_spill_top];
        far_spill[far_spill_top].color = taken_mark;
        --far_spill_top;
    }
}

}  // namespace korvane
