#pragma once

#include <cstdint>
#include <span>

#include "strategies/contour_tracer.hh"
#include "strategies/plot_context.hh"
#include "strategies/work_lists.hh"

namespace korvane {

// The classic screen as the contour tracer addresses it: 16-bit byte indices into the
// planar 640-wide screen and the bit in the byte. Evaluates every border pixel as it is
// seeded, and a waiting key ends the plot.
class ClassicScreen {
public:
    using Pixel = pixel_ref;
    static constexpr bool border_known = false;
    static constexpr size_t largest_batch = PlotContext::largest_batch;

    ClassicScreen(PlotContext& context) : m_context(context) {}  // NOLINT(google-explicit-constructor)

    uint32_t width() const { return screen_width; }
    uint32_t height() const { return static_cast<uint32_t>(m_context.max_y + 1); }
    Pixel at(uint32_t column, uint32_t row) const
    {
        return pixel_ref{static_cast<uint16_t>(row * bytes_per_row + column / 8), static_cast<uint8_t>(column % 8)};
    }

    static int16_t inside() { return inside_code; }
    void escapes(std::span<const Pixel> pixels, std::span<Escape> results) { m_context.escapes(pixels, results); }
    int16_t record(Pixel pixel, uint32_t steps, int16_t code) { return m_context.record(pixel, steps, code); }
    int16_t code_of(Escape escape) const { return m_context.code_of(escape); }
    size_t batch_limit() const { return m_context.pixels_per_batch(); }

    // Read as one line of pixels the screen's ring lies at fixed distances, carries and
    // all: left of column 0 is the last pixel of the row above, right of column 639 the
    // first of the row below. Beyond its first and last rows the line goes on off the
    // screen far enough for every ring.
    void set_up_ahead(ContourAhead& ahead) const
    {
        const uint32_t on_screen = screen_width * height();
        ahead.set_up(on_screen + 2 * line_margin, screen_width, inside());
        for (uint32_t i = 0; i < line_margin; ++i) {
            ahead.mark_off_screen(i);
            ahead.mark_off_screen(line_margin + on_screen + i);
        }
    }
    static uint32_t slot(Pixel pixel) { return line_margin + uint32_t{pixel.byte_index} * 8 + pixel.bit; }
    static Pixel pixel_at(uint32_t slot)
    {
        const uint32_t index = slot - line_margin;
        return pixel_ref{static_cast<uint16_t>(index / 8), static_cast<uint8_t>(index % 8)};
    }

    bool stop_requested()
    {
        if (m_context.hooks.key_waiting())
            m_context.hooks.stop_plot();
        return false;
    }

private:
    static constexpr uint32_t line_margin = screen_width + 1;

    PlotContext& m_context;
};

using ContourTracer = BasicContourTracer<ClassicScreen, WorkLists>;

}  // namespace korvane
