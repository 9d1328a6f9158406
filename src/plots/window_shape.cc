#include "plots/window_shape.hh"

#include <cmath>

#include "plots/preset_table.hh"

namespace korvane {

namespace {

// Whether a shape `across` by `down` is the picture's within a pixel: the height it gives the
// picture's width, or the width it gives its height, lies within one pixel of the picture's
// (and a hair more, for the rounding of a window's edges).
bool shape_within_a_pixel(long double across, long double down, PixelSize size)
{
    constexpr long double a_pixel = 1 + 1e-9L;
    const long double w = size.width;
    const long double h = size.height;
    return std::fabs(w * down / across - h) <= a_pixel || std::fabs(h * across / down - w) <= a_pixel;
}

}  // namespace

AskedWindow preset_window(int16_t preset)
{
    const plot_preset& row = preset_row(preset);
    return AskedWindow{FreeWindow{row.x_min, row.x_max, row.y_min, row.y_max}, true};
}

FreeWindow window_at(const AskedWindow& asked, PixelSize size)
{
    FreeWindow window = asked.window;
    if (!asked.classic || shape_within_a_pixel(4, 3, size))
        return window;
    // The picture's shape over the classic screen's: above 1 it is wider, below 1 taller.
    const long double ratio = size.width * 3.0L / (size.height * 4.0L);
    const auto widen = [](long double& low, long double& high, long double factor) {
        const long double middle = (low + high) / 2;
        const long double half = (high - low) / 2 * factor;
        low = middle - half;
        high = middle + half;
    };
    if (ratio > 1)
        widen(window.x_min, window.x_max, ratio);
    else
        widen(window.y_min, window.y_max, 1 / ratio);
    return window;
}

bool has_square_pixels(const FreeWindow& window, PixelSize size)
{
    return shape_within_a_pixel(window.x_max - window.x_min, window.y_max - window.y_min, size);
}

}  // namespace korvane
