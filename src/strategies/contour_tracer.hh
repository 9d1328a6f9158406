#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "raster/escape_count.hh"
#include "raster/plot_raster.hh"

namespace korvane {

// One neighbour of the pixel being examined.
template <class Pixel>
struct RingSlot {
    Pixel pixel{};
    int16_t ring_code = 0;
    uint8_t wanted = 0;
};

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

// The contour plot: takes the picture's border, then follows the borders between colour
// bands inward, evaluating only the pixels along them. Written once over two policies:
//
// Space, how the raster is addressed and evaluated: Pixel; width(), height(); at(column,
// row); neighbours(pixel, ring) with the addresses of the eight around it; inside(), the
// code of inside points, one above the last band's (16 on the classic screen); read(pixel),
// the code held (not_calculated, a band 1.., inside(), or off_screen); border_code(pixel), the code of a
// border pixel (evaluated there and then, or already known); evaluate(pixel); escapes()
// and record(), the two halves of evaluating several at once; stop_requested(), true
// when the plot is to be abandoned (or never returning).
//
// Lists, where pixels wait between evaluating and examining: push_point, push_seed,
// band_waiting(code), pop_band(code), empty(), and take_spill(band_a, band_b, pixel,
// code), one step of any overflow store.
template <class Space, class Lists>
class BasicContourTracer {
public:
    using Pixel = typename Space::Pixel;

    BasicContourTracer(Space space, Lists& lists) : m_space(space), m_lists(lists) {}

    // Both return early, with the plot unfinished, when the space asks to stop.
    void seed_border()
    {
        const uint32_t width = m_space.width();
        const uint32_t height = m_space.height();
        for (uint32_t column = 0; column < width; ++column)  // top row, left to right
            if (!seed_point(m_space.at(column, 0), false))
                return;
        for (uint32_t row = 1; row + 1 < height; ++row)  // right column, downwards
            if (!seed_point(m_space.at(width - 1, row), false))
                return;
        for (uint32_t column = width; column-- > 0;)  // bottom row, right to left
            if (!seed_point(m_space.at(column, height - 1), false))
                return;
        for (uint32_t row = height - 1; row-- > 1;)  // left column, upwards
            if (!seed_point(m_space.at(0, row), false))
                return;
        probe_middle_row();
    }

    void trace_contours()
    {
        for (;;) {
            // No pair has been chosen before the first turn, so there is nothing to end yet.
            if (band_a != 0 && m_lists.empty())
                return;
            if (m_space.stop_requested())
                return;

            // Each band with the next, round the bands; inside points as a pair of their own.
            if (++band_counter > m_space.inside())
                band_counter = 1;
            band_a = band_counter;
            band_b = band_a >= m_space.inside() - 1 ? int16_t{1} : static_cast<int16_t>(band_a + 1);

            // Drain the pair; what the expansion stores under either band is taken here too.
            for (;;) {
                if (m_lists.band_waiting(band_a))
                    current_code = band_a;
                else if (m_lists.band_waiting(band_b))
                    current_code = band_b;
                else
                    break;
                current_pixel = m_lists.pop_band(current_code);
                examine_and_expand();
            }

            if (m_lists.take_spill(band_a, band_b, current_pixel, current_code))
                examine_and_expand();
        }
    }

    int16_t examine_point()
    {
        std::array<Pixel, 8> ring;
        m_space.neighbours(current_pixel, ring);
        int16_t on_border = 0;
        for (int k = 0; k < 8; ++k)
            neighbour_ring[k] = RingSlot<Pixel>{ring[k], 0, 0};
        for (int16_t k = 0; k < 8; ++k) {
            RingSlot<Pixel>& slot = neighbour_ring[k];
            slot.ring_code = m_space.read(slot.pixel);
            if (slot.ring_code != current_code && slot.ring_code != not_calculated) {
                on_border = 1;
                flag_touching(k);
            }
        }
        return on_border;
    }

    void flag_touching(int16_t k)
    {
        const uint8_t touching = touching_neighbours[k];
        for (int other = 0; other < 8; ++other)
            if (touching & (1 << other))
                neighbour_ring[other].wanted = 1;
    }

    void expand_point()
    {
        // The wanted neighbours are worked out together; each is then recorded and stored in
        // ring order, as if they had been evaluated one after the other.
        std::array<Pixel, 8> pixels;
        std::array<uint8_t, 8> slots;
        size_t count = 0;
        for (uint8_t k = 0; k < 8; ++k) {
            const RingSlot<Pixel>& slot = neighbour_ring[k];
            if (slot.ring_code == not_calculated && slot.wanted) {
                pixels[count] = slot.pixel;
                slots[count++] = k;
            }
        }
        std::array<Escape, 8> escapes;
        m_space.escapes(std::span(pixels.data(), count), escapes);
        for (size_t i = 0; i < count; ++i) {
            const int16_t code = m_space.record(pixels[i], escapes[i]);
            neighbour_ring[slots[i]].ring_code = code;
            m_lists.push_point(code, pixels[i]);
        }
    }

    Pixel current_pixel{};
    int16_t current_code = 0;
    int16_t band_a = 0;
    int16_t band_b = 0;
    int16_t band_counter = 0;
    std::array<RingSlot<Pixel>, 8> neighbour_ring{};

private:
    // The border's pixels and the probe's; false when the plot is to stop.
    bool seed_point(Pixel pixel, bool probing)
    {
        if (m_space.stop_requested())
            return false;
        const int16_t code = probing ? m_space.evaluate(pixel) : m_space.border_code(pixel);
        current_code = code;
        m_lists.push_seed(code, pixel);
        return true;
    }

    // When the whole border lies in one band no colour change leads inward; the middle row
    // then gives the trace a start. Its first pixel (and maybe its last) is evaluated again.
    void probe_middle_row()
    {
        if (m_lists.band_waiting(m_space.inside()))
            return;
        int bands = 0;
        int16_t only_band = 0;
        for (int16_t code = 1; code < m_space.inside(); ++code) {
            if (m_lists.band_waiting(code)) {
                ++bands;
                only_band = code;
            }
        }
        if (bands > 1)
            return;

        const uint32_t row = m_space.height() / 2;
        for (uint32_t column = 0; column < m_space.width(); ++column) {
            if (!seed_point(m_space.at(column, row), true) || current_code != only_band)
                return;
        }
    }

    void examine_and_expand()
    {
        if (examine_point() == 1)
            expand_point();
    }

    Space m_space;
    Lists& m_lists;
};

}  // namespace korvane
