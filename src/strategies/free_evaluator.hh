#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "plots/free_coordinates.hh"
#include "raster/color_table.hh"
#include "raster/escape_count.hh"
#include "raster/plot_raster.hh"

namespace korvane {

// What a free view's evaluations add up to; 64 bits, since 65535 x 65535 pixels do not fit 32.
struct FreeCounters {
    uint64_t points_calculated = 0;
    uint64_t points_at_max_iter = 0;
    uint64_t iterations = 0;

    FreeCounters& operator+=(const FreeCounters& other)
    {
        points_calculated += other.points_calculated;
        points_at_max_iter += other.points_at_max_iter;
        iterations += other.iterations;
        return *this;
    }
};

// A pixel of the whole picture.
struct PicturePlace {
    uint32_t column = 0;
    uint32_t row = 0;
};

// Evaluates the pixels of a free view: z <- z^2 + c from z = c (Mandelbrot) or from z = the
// pixel with c fixed (Julia), by the same extended-precision arithmetic as the classic
// plots. Shared read-only by every thread; each brings its own counters.
class FreeEvaluator {
public:
    FreeEvaluator(const FreeView& view, const FreeCoordinates& coordinates, const ColorTable& colors,
                  bool cycle_check, const std::atomic<bool>& stop);

    // The escapes of independent pixels; abandoned early (results then meaningless) once
    // the stop flag is set.
    void escapes(std::span<const PicturePlace> places, std::span<Escape> results) const;
    // The colour code of an escape, and the same counted.
    int16_t code_of(Escape escape) const
    {
        return escape.count > m_view.max_iter ? inside() : int16_t{m_colors.color_of(escape.count)};
    }
    int16_t record(Escape escape, FreeCounters& counters) const { return record(escape.steps, code_of(escape), counters); }
    // The same for an escape whose code is known.
    int16_t record(uint32_t steps, int16_t code, FreeCounters& counters) const
    {
        ++counters.points_calculated;
        counters.iterations += steps;
        counters.points_at_max_iter += code == inside();
        return code;
    }
    // The code of inside points, one above the last band's.
    int16_t inside() const { return static_cast<int16_t>(m_colors.bands + 1); }

    bool stopped() const { return m_stop.load(std::memory_order_relaxed); }
    static constexpr size_t largest_batch = max_points;

private:
    template <size_t N>
    void escapes_in(std::span<const PicturePlace> places, std::span<Escape> results) const;

    const FreeView& m_view;
    const FreeCoordinates& m_coordinates;
    const ColorTable& m_colors;
    EscapeRules m_rules;
    const std::atomic<bool>& m_stop;
};

}  // namespace korvane
