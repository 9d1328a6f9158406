#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "raster/escape_count.hh"
#include "raster/plot_raster.hh"
#include "strategies/contour_ahead.hh"

namespace korvane {

// The contour plot: takes the picture's border, then follows the borders between colour
// bands inward, evaluating only the pixels along them. Written once over two policies:
//
// Space, how the raster is addressed and evaluated: Pixel; width(), height(); at(column,
// row); inside(), the code of inside points, one above the last band's (16 on the classic
// screen); border_known, true when the border's codes are there before the trace (else it
// evaluates them), and then read(pixel), a border pixel's code; escapes() and record(pixel,
// steps, code), the two halves of evaluating several pixels at once, code_of(escape) the code
// an escape gives; batch_limit(), the most pixels to evaluate together; set_up_ahead(ahead), slot(pixel)
// and pixel_at(slot), the space as ContourAhead sees it; stop_requested(), true when the plot
// is to be abandoned (or never returning).
//
// Lists, where pixels wait between evaluating and examining: push_point, push_seed,
// band_waiting(code), pop_band(code), empty(), and take_spill(band_a, band_b, pixel,
// code), one step of any overflow store.
//
// What the trace will evaluate is worked out ahead of it in batches (ContourAhead), and the
// trace takes the escapes from there in its own order: the same picture, counts and lists
// as evaluating each pixel when it is wanted. ContourAhead holds every code the trace has
// recorded, so the trace reads its rings there too.
template <class Space, class Lists>
class BasicContourTracer {
public:
    using Pixel = typename Space::Pixel;

    BasicContourTracer(Space space, Lists& lists, ContourAhead& ahead) : m_space(space), m_lists(lists), m_ahead(ahead)
    {
    }

    // Forgets what was worked out ahead and every code recorded: for a new plot.
    void clear_ahead() { m_space.set_up_ahead(m_ahead); }

    // Both return early, with the plot unfinished, when the space asks to stop.
    void seed_border()
    {
        const size_t length = border_length();
        for (size_t i = 0; i < length; ++i) {
            if (m_space.stop_requested())
                return;
            const Pixel pixel = border_pixel(i);
            if constexpr (Space::border_known) {
                seed(pixel, m_space.read(pixel));
            } else {
                const auto upcoming = [&](size_t j) { return i + j < length ? std::optional(border_pixel(i + j)) : std::nullopt; };
                seed(pixel, evaluate(pixel, upcoming));
            }
        }
        probe_middle_row();
    }

    void trace_contours()
    {
        for (;;) {
            // No pair has been chosen before the first turn, so there is nothing to end yet.
            if (m_band_a != 0 && m_lists.empty())
                return;
            if (m_space.stop_requested())
                return;

            // Each band with the next, round the bands; inside points as a pair of their own.
            if (++m_band_counter > m_space.inside())
                m_band_counter = 1;
            m_band_a = m_band_counter;
            m_band_b = m_band_a >= m_space.inside() - 1 ? int16_t{1} : static_cast<int16_t>(m_band_a + 1);

            // Drain the pair; what the expansion stores under either band is taken here too.
            for (;;) {
                if (m_lists.band_waiting(m_band_a))
                    m_current_code = m_band_a;
                else if (m_lists.band_waiting(m_band_b))
                    m_current_code = m_band_b;
                else
                    break;
                m_current_pixel = m_lists.pop_band(m_current_code);
                // Unless this pixel stores neighbours, the next examined is the one below it.
                if (m_lists.band_waiting(m_current_code))
                    m_ahead.prefetch_ring(m_space.slot(m_lists.next_in_band(m_current_code)));
                examine_and_expand();
            }

            if (m_lists.take_spill(m_band_a, m_band_b, m_current_pixel, m_current_code))
                examine_and_expand();
        }
    }

    // The trace's step on one pixel, in its two halves, as the trace takes a pixel of band
    // code from its lists: examine gives 1 when the pixel lies on a border between bands,
    // and expand then evaluates and stores the neighbours along the border still to be
    // calculated.
    int16_t examine(Pixel pixel, int16_t code)
    {
        m_current_pixel = pixel;
        m_current_code = code;
        return examine_point();
    }
    void expand() { expand_point(); }

    // The ring of the pixel last examined, neighbour k by the ring's order: where it lies,
    // its code as recorded by now, and whether the examination wanted it.
    Pixel neighbour_pixel(int k) const { return m_space.pixel_at(m_ahead.neighbour(m_centre, k)); }
    int16_t neighbour_code(int k) const { return m_ahead.recorded_code(m_ahead.neighbour(m_centre, k)); }
    bool neighbour_wanted(int k) const { return ((m_wanted >> k) & 1U) != 0; }

    // The pair of bands being traced, band_a first; (0, 0) before the first turn.
    std::pair<int16_t, int16_t> current_pair() const { return {m_band_a, m_band_b}; }

private:
    int16_t examine_point()
    {
        // Only masks leave the ring: which neighbours are wanted and which are still to be
        // calculated, from three loads of the ahead's line, which it has just been reading.
        m_centre = m_space.slot(m_current_pixel);
        const RingMasks ring = m_ahead.recorded_ring(m_centre, m_current_code);
        const unsigned wanted = touching_any[ring.differing];
        const unsigned free = ring.free;
        m_wanted = static_cast<uint8_t>(wanted);
        m_finds = static_cast<uint8_t>(wanted & free);
        // Every neighbour touches others, so a differing one always wants some.
        return wanted != 0 ? 1 : 0;
    }

    void expand_point()
    {
        // The wanted neighbours are worked out together; each is then recorded and stored in
        // ring order, as if they had been evaluated one after the other.
        std::array<uint32_t, 8> slots;
        size_t count = 0;
        for (unsigned finds = m_finds; finds != 0; finds &= finds - 1)
            slots[count++] = m_ahead.neighbour(m_centre, std::countr_zero(finds));
        // Those not kept are worked out now, first in a batch with what the trace will come to;
        // either way each is held with its code by then.
        std::array<uint32_t, 8> steps;
        std::array<uint32_t, 8> missing;
        std::array<uint8_t, 8> missing_at;
        size_t missing_count = 0;
        for (size_t i = 0; i < count; ++i) {
            if (m_ahead.kept(slots[i])) {
                steps[i] = m_ahead.take_steps(slots[i]);
            } else {
                missing[missing_count] = slots[i];
                missing_at[missing_count++] = static_cast<uint8_t>(i);
            }
        }
        if (missing_count > 0) {
            work_out_ahead(std::span(missing.data(), missing_count));
            for (size_t j = 0; j < missing_count; ++j)
                steps[missing_at[j]] = m_batch_escapes[j].steps;
        }
        for (size_t i = 0; i < count; ++i) {
            const Pixel pixel = m_space.pixel_at(slots[i]);
            m_lists.push_point(m_space.record(pixel, steps[i], m_ahead.held_code(slots[i])), pixel);
        }
    }

    // The border once around: top row rightward, right column down, bottom row leftward,
    // left column up; the corners belong to the rows. A row or column of one pixel is
    // walked there and back.
    size_t border_length() const
    {
        const size_t sides = m_space.height() > 2 ? m_space.height() - 2 : 0;
        return 2 * (size_t{m_space.width()} + sides);
    }
    Pixel border_pixel(size_t i) const
    {
        const uint32_t width = m_space.width();
        const uint32_t height = m_space.height();
        const uint32_t sides = height > 2 ? height - 2 : 0;
        if (i < width)
            return m_space.at(static_cast<uint32_t>(i), 0);
        i -= width;
        if (i < sides)
            return m_space.at(width - 1, static_cast<uint32_t>(1 + i));
        i -= sides;
        if (i < width)
            return m_space.at(static_cast<uint32_t>(width - 1 - i), height - 1);
        i -= width;
        return m_space.at(0, static_cast<uint32_t>(height - 2 - i));
    }

    void seed(Pixel pixel, int16_t code)
    {
        m_current_code = code;
        m_lists.push_seed(code, pixel);
        m_ahead.hold(m_space.slot(pixel), code);
    }

    // A seed's evaluation. Seeds come in a known order, upcoming(0) being this one: those
    // after it are worked out with it, and taken in turn (the probe may end before it
    // needs them all).
    template <class Upcoming>
    int16_t evaluate(Pixel pixel, const Upcoming& upcoming)
    {
        if (m_seeds_next == m_seeds || m_space.slot(m_batch_pixels[m_seeds_next]) != m_space.slot(pixel)) {
            m_seeds = 0;
            for (std::optional<Pixel> next; m_seeds < m_space.batch_limit() && (next = upcoming(m_seeds));)
                m_batch_pixels[m_seeds++] = *next;
            m_space.escapes(std::span(m_batch_pixels.data(), m_seeds), m_batch_escapes);
            m_seeds_next = 0;
        }
        const Escape escape = m_batch_escapes[m_seeds_next++];
        return m_space.record(pixel, escape.steps, m_space.code_of(escape));
    }

    // Wanted pixels that are not kept, first in the batch, and after them what the trace
    // will come to, whose escapes are kept.
    void work_out_ahead(std::span<const uint32_t> wanted)
    {
        size_t size = 0;
        for (const uint32_t slot : wanted) {
            m_ahead.claim(slot);
            m_batch_slots[size++] = slot;
        }
        size = m_ahead.find_wanted(m_batch_slots, size, std::max(size, m_space.batch_limit()), m_band_a, m_band_b);
        for (size_t i = 0; i < size; ++i)
            m_batch_pixels[i] = m_space.pixel_at(m_batch_slots[i]);
        m_space.escapes(std::span(m_batch_pixels.data(), size), m_batch_escapes);
        for (size_t i = 0; i < size; ++i) {
            const int16_t code = m_space.code_of(m_batch_escapes[i]);
            if (i < wanted.size())
                m_ahead.hold(m_batch_slots[i], code);
            else
                m_ahead.keep(m_batch_slots[i], m_batch_escapes[i].steps, code);
        }
        m_seeds = 0;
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
        const uint32_t width = m_space.width();
        for (uint32_t column = 0; column < width; ++column) {
            if (m_space.stop_requested())
                return;
            const Pixel pixel = m_space.at(column, row);
            const auto upcoming = [&](size_t j) {
                return column + j < width ? std::optional(m_space.at(static_cast<uint32_t>(column + j), row)) : std::nullopt;
            };
            seed(pixel, evaluate(pixel, upcoming));
            if (m_current_code != only_band)
                return;
        }
    }

    void examine_and_expand()
    {
        if (examine_point() == 1)
            expand_point();
    }

    static constexpr size_t largest_batch = Space::largest_batch;

    // The pixel being examined and its band, and the pair of bands being traced, chosen
    // round the bands by band_counter.
    Pixel m_current_pixel{};
    int16_t m_current_code = 0;
    int16_t m_band_a = 0;
    int16_t m_band_b = 0;
    int16_t m_band_counter = 0;
    Space m_space;
    Lists& m_lists;
    ContourAhead& m_ahead;
    std::array<uint32_t, largest_batch> m_batch_slots;
    std::array<Pixel, largest_batch> m_batch_pixels;
    std::array<Escape, largest_batch> m_batch_escapes;
    // The seeds worked out in the batch and the next of them to take.
    size_t m_seeds = 0;
    size_t m_seeds_next = 0;
    // The last examined pixel's slot, its wanted neighbours, and those of them to evaluate.
    uint32_t m_centre = 0;
    uint8_t m_wanted = 0;
    uint8_t m_finds = 0;
};

}  // namespace korvane
