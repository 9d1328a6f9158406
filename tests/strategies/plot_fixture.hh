#pragma once

// What the strategy tests share: scripted hooks, a plot on the heap and hand-set pixels.

#include <cstdint>
#include <functional>
#include <memory>

#include "strategies/plot.hh"

namespace korvane::testing {

// Thrown where the program would end the plot, so that a test can look at what is left.
struct PlotStopped {};

// Hooks driven by the test: a key is waiting while keys_waiting > 0, and on_key_test runs at
// every keyboard test (numbered from 1) before the answer is given.
class ScriptedHooks final : public PlotHooks {
public:
    bool key_waiting() override
    {
        ++key_tests;
        if (on_key_test)
            on_key_test(key_tests);
        return keys_waiting > 0;
    }
    void stop_plot() override { throw PlotStopped{}; }
    void take_scan_key() override
    {
        --keys_waiting;
        ++keys_taken;
        if (on_scan_key)
            on_scan_key();
    }
    void bell() override { ++bells; }
    void tick() override {}

    std::function<void(long test)> on_key_test;
    std::function<void()> on_scan_key;
    int keys_waiting = 0;
    long key_tests = 0;
    long keys_taken = 0;
    long bells = 0;
};

// Far outside the set: every pixel escapes at once and takes colour 1.
inline constexpr View one_colour_view{11.0, 10.0, 11.0, 10.0};
inline constexpr int wholly_inside_plot = 34;

inline View preset_view(int plot_number)
{
    const plot_preset& row = preset_table.at(static_cast<size_t>(plot_number));
    return View{row.x_max, row.x_min, row.y_max, row.y_min};
}

// A set-up plot with cyclic colours; the plot is too big for the stack.
inline std::unique_ptr<Plot> make_plot(PlotHooks& hooks, const View& view, uint32_t max_iter,
                                       int16_t height = largest_screen_height)
{
    auto plot = std::make_unique<Plot>(hooks);
    plot->set_up(view, max_iter, ColorScheme::cyclic, screen_width, height);
    return plot;
}

inline pixel_ref pixel_at(int column, int row)
{
    return pixel_ref{static_cast<uint16_t>(row * bytes_per_row + column / 8), static_cast<uint8_t>(column % 8)};
}

// The pixel's place in the raster read as one long line of pixels.
inline int linear_index(pixel_ref pixel)
{
    return pixel.byte_index * 8 + pixel.bit;
}

// Leaves a pixel as the evaluator would have left it with this colour code.
inline void set_code(PlotRaster& raster, pixel_ref pixel, int16_t code)
{
    raster.mark_done(pixel.byte_index, pixel.bit);
    if (code == inside_code) {
        raster.mark_inside(pixel.byte_index, pixel.bit);
        raster.plot_pixel(pixel.byte_index, bit_mask[pixel.bit], inside_color);
    } else {
        raster.plot_pixel(pixel.byte_index, bit_mask[pixel.bit], static_cast<uint8_t>(code));
    }
}

}  // namespace korvane::testing
