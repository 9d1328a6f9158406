#pragma once

#include <array>
#include <cstdint>

#include "strategies/plot_context.hh"
#include "strategies/work_lists.hh"

namespace korvane {

// One neighbour of the pixel being examined.
struct ring_slot {
    uint16_t byte_index = 0;
    int8_t bit = 0;
    int8_t ring_code = 0;
    uint8_t wanted = 0;
};

// The contour plot: evaluates the screen's border, then follows the borders between
// colour bands inward, evaluating only the pixels along them.
class ContourTracer {
public:
    ContourTracer(PlotContext& context, WorkLists& lists) : m_context(context), m_lists(lists) {}

    void seed_border();
    void trace_contours();

    void seed_point(uint16_t byte_index, uint8_t bit);
    int16_t examine_point();
    void flag_touching(int16_t k);
    void expand_point();

    pixel_ref current_pixel;
    uint8_t current_code = 0;
    uint8_t band_a = 0;
    uint8_t band_b = 0;
    int16_t band_counter = 0;
    std::array<ring_slot, 8> neighbour_ring{};

private:
    void probe_middle_row();
    void examine_and_expand();

    PlotContext& m_context;
    WorkLists& m_lists;
};

}  // namespace korvane
