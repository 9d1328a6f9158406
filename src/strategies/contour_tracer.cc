#include "strategies/contour_tracer.hh"

namespace korvane {

namespace {

// For each differing neighbour k, the other ring members that touch it (diagonals too):
// the pixels along the colour change.
constexpr std::array<uint8_t, 8> touching_neighbours = {
    0b0000'1010,  // up-left: up, left
    0b0001'1101,  // up: up-left, up-right, left, right
    0b0001'0010,  // up-right: up, right
    0b0110'0011,  // left: up-left, up, down-left, down
    0b1100'0110,  // right: up, up-right, down, down-right
    0b0100'1000,  // down-left: left, down
    0b1011'1000,  // down: left, right, down-left, down-right
    0b0101'0000,  // down-right: right, down
};

}  // namespace

void ContourTracer::seed_point(uint16_t byte_index, uint8_t bit)
{
    if (m_context.hooks.key_waiting())
        m_context.hooks.stop_plot();
    const int16_t code = m_context.evaluate(byte_index, bit);
    current_code = static_cast<uint8_t>(code);
    m_lists.push_seed(code, pixel_ref{byte_index, bit});
}

void ContourTracer::seed_border()
{
    const uint16_t last_byte = m_context.last_byte;

    for (uint16_t byte_index = 0; byte_index < bytes_per_row; ++byte_index)  // top row
        for (uint8_t bit = 0; bit < 8; ++bit)
            seed_point(byte_index, bit);

    for (uint16_t byte_index = 2 * bytes_per_row - 1; byte_index < last_byte;  // right column
         byte_index += bytes_per_row)
        seed_point(byte_index, 7);

    for (int byte_index = last_byte; byte_index > last_byte - bytes_per_row; --byte_index)  // bottom row
        for (int bit = 7; bit >= 0; --bit)
            seed_point(static_cast<uint16_t>(byte_index), static_cast<uint8_t>(bit));

    for (int byte_index = last_byte - 2 * bytes_per_row + 1; byte_index >= bytes_per_row;  // left column
         byte_index -= bytes_per_row)
        seed_point(static_cast<uint16_t>(byte_index), 0);

    probe_middle_row();
}

// When the whole border lies in one band no colour change leads inward; the middle row
// then gives the trace a start. Its first pixel (and maybe its last) is evaluated again.
void ContourTracer::probe_middle_row()
{
    if (m_lists.top_of_band(inside_code) >= 0)
        return;
    int bands = 0;
    int16_t only_band = 0;
    for (int16_t code = 1; code < inside_code; ++code) {
        if (m_lists.top_of_band(code) >= 0) {
            ++bands;
            only_band = code;
        }
    }
    if (bands > 1)
        return;

    const uint16_t row_start = static_cast<uint16_t>((m_context.max_y + 1) * (bytes_per_row / 2));
    for (uint16_t byte_index = row_start; byte_index < row_start + bytes_per_row; ++byte_index) {
        for (uint8_t bit = 0; bit < 8; ++bit) {
            seed_point(byte_index, bit);
            if (current_code != only_band)
                return;
        }
    }
}

void ContourTracer::trace_contours()
{
    for (;;) {
        // No pair has been chosen before the first turn, so there is nothing to end yet.
        if (band_a != 0 && m_lists.near_spill_top < 0 && m_lists.far_spill_top < 0 &&
            m_lists.top_of_band(band_a) < 0 && m_lists.any_band_pending() == -1)
            return;

        if (m_context.hooks.key_waiting())
            m_context.hooks.stop_plot();

        if (++band_counter > color_codes)
            band_counter = 1;
        band_a = static_cast<uint8_t>(band_counter);
        band_b = band_a >= 15 ? 1 : static_cast<uint8_t>(band_a + 1);

        // Drain the pair; what the expansion stores under either band is taken here too.
        for (;;) {
            if (m_lists.top_of_band(band_a) >= 0)
                current_code = band_a;
            else if (m_lists.top_of_band(band_b) >= 0)
                current_code = band_b;
            else
                break;
            current_pixel = m_lists.pop_band(current_code);
            examine_and_expand();
        }

        // One spill step.
        SpillPop taken{empty_list, {}};
        if (m_lists.near_spill_top >= 0)
            taken = m_lists.pop_near_spill(band_a, band_b);
        else if (m_lists.far_spill_top >= 0)
            taken = m_lists.pop_far_spill(band_a, band_b);
        if (taken.code >= 1) {
            current_pixel = taken.pixel;
            current_code = static_cast<uint8_t>(taken.code);
            examine_and_expand();
        }
    }
}

void ContourTracer::examine_and_expand()
{
    if (examine_point() == 1)
        expand_point();
}

int16_t ContourTracer::examine_point()
{
    // The ring steps across byte ends with a carry: left of column 0 is the last pixel
    // of the row above, right of column 639 the first of the row below.
    for (int k = 0; k < 8; ++k) {
        ring_slot& slot = neighbour_ring[k];
        slot.byte_index = static_cast<uint16_t>(current_pixel.byte_index + byte_delta[k]);
        int bit = current_pixel.bit + bit_delta[k];
        if (bit < 0) {
            bit = 7;
            --slot.byte_index;
        } else if (bit > 7) {
            bit = 0;
            ++slot.byte_index;
        }
        slot.bit = static_cast<int8_t>(bit);
        slot.wanted = 0;
    }

    int16_t on_border = 0;
    for (int16_t k = 0; k < 8; ++k) {
        ring_slot& slot = neighbour_ring[k];
        slot.ring_code = static_cast<int8_t>(
            m_context.raster.read_point(slot.byte_index, static_cast<uint8_t>(slot.bit)));
        if (slot.ring_code != current_code && slot.ring_code != not_calculated) {
            on_border = 1;
            flag_touching(k);
        }
    }
    return on_border;
}

void ContourTracer::flag_touching(int16_t k)
{
    const uint8_t touching = touching_neighbours[k];
    for (int other = 0; other < 8; ++other)
        if (touching & (1 << other))
            neighbour_ring[other].wanted = 1;
}

void ContourTracer::expand_point()
{
    // The wanted neighbours are worked out together; each is then recorded and stored in
    // ring order, as if they had been evaluated one after the other.
    std::array<pixel_ref, 8> pixels;
    std::array<uint8_t, 8> slots;
    size_t count = 0;
    for (uint8_t k = 0; k < 8; ++k) {
        const ring_slot& slot = neighbour_ring[k];
        if (slot.ring_code == not_calculated && slot.wanted) {
            pixels[count] = pixel_ref{slot.byte_index, static_cast<uint8_t>(slot.bit)};
            slots[count++] = k;
        }
    }
    std::array<Escape, 8> escapes;
    m_context.escapes(std::span(pixels.data(), count), escapes);
    for (size_t i = 0; i < count; ++i) {
        const int16_t code = m_context.record(pixels[i], escapes[i]);
        neighbour_ring[slots[i]].ring_code = static_cast<int8_t>(code);
        m_lists.push_point(code, pixels[i]);
    }
}

}  // namespace korvane
