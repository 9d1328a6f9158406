#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "raster/plot_raster.hh"

namespace korvane {

class PlotHooks;

// One waiting pixel. In a spill list, color is its color_code or taken_mark; in a band
// stack it carries nothing (the stack's colour is the entry's colour).
struct work_entry {
    uint16_t byte_index = 0;
    uint8_t bit = 0;
    uint8_t color = 0;
};

inline constexpr uint8_t taken_mark = 0xFF;
// Limits are the highest index a top may reach: a store holds one entry more.
inline constexpr int16_t band_stack_limit = 1023;
inline constexpr int16_t near_spill_limit = 4095;
inline constexpr int16_t far_spill_limit = 10921;

// The eight neighbours of a pixel, by neighbour_index: up-left, up, up-right, left, right,
// down-left, down, down-right.
inline constexpr std::array<int16_t, 8> bit_delta = {-1, 0, 1, -1, 1, -1, 0, 1};
inline constexpr std::array<int32_t, 8> byte_delta = {-80, -80, -80, 0, 0, 80, 80, 80};

// The result of a spill pop: the colour code taken (1..16), blocked_by_full_band, or empty_list.
struct SpillPop {
    int16_t code;
    pixel_ref pixel;
};
inline constexpr int16_t blocked_by_full_band = 0;
inline constexpr int16_t empty_list = -1;

// Where the contour tracer keeps pixels between evaluating and examining them:
// a stack per colour code, then two spill lists for any colour.
class WorkLists {
public:
    WorkLists(PlotRaster& raster, PlotHooks& hooks) : m_raster(raster), m_hooks(hooks) {}

    void clear_band_stacks() { band_top.fill(-1); }
    // Inline: one of each for every pixel the trace evaluates; a full band stack spills.
    void push_point(int16_t code, pixel_ref pixel)
    {
        if (!push_band(code, pixel))
            spill_point(code, pixel);
    }
    void push_seed(int16_t code, pixel_ref pixel);
    // The pixel pop_band would give now.
    pixel_ref next_in_band(int16_t code) const
    {
        const work_entry& entry = band_stack[code - 1][top_of_band(code)];
        return pixel_ref{entry.byte_index, entry.bit};
    }
    pixel_ref pop_band(int16_t code)
    {
        int16_t& top = band_top[code - 1];
        const work_entry& entry = band_stack[code - 1][top];
        --top;
        return pixel_ref{entry.byte_index, entry.bit};
    }
    SpillPop pop_near_spill(int16_t band_a, int16_t band_b);
    SpillPop pop_far_spill(int16_t band_a, int16_t band_b);
    int16_t any_band_pending() const;
    void compact_far_spill();

    // What the contour tracer asks of its lists.
    bool band_waiting(int16_t code) const { return top_of_band(code) >= 0; }
    bool empty() const { return near_spill_top < 0 && far_spill_top < 0 && any_band_pending() == -1; }
    // One spill step: near spill first, then far; true when it gives a pixel of the pair.
    bool take_spill(int16_t band_a, int16_t band_b, pixel_ref& pixel, int16_t& code);

    int16_t top_of_band(int16_t code) const { return band_top[code - 1]; }

    std::array<std::array<work_entry, band_stack_limit + 1>, color_codes> band_stack{};
    std::array<int16_t, color_codes> band_top{-1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1};
    std::array<work_entry, near_spill_limit + 1> near_spill{};
    int16_t near_spill_top = -1;
    std::array<work_entry, far_spill_limit + 1> far_spill{};
    int16_t far_spill_top = -1;

private:
    bool push_band(int16_t code, pixel_ref pixel)
    {
        int16_t& top = band_top[code - 1];
        if (top >= band_stack_limit)
            return false;
        ++top;
        band_stack[code - 1][top] = work_entry{pixel.byte_index, pixel.bit, 0};
        return true;
    }
    void spill_point(int16_t code, pixel_ref pixel);
    void push_far(int16_t code, pixel_ref pixel);
    template <size_t N>
    SpillPop pop_spill(std::array<work_entry, N>& list, int16_t& top, int16_t band_a, int16_t band_b);
    bool neighbours_settled(const work_entry& entry) const;

    PlotRaster& m_raster;
    PlotHooks& m_hooks;
};

}  // namespace korvane
