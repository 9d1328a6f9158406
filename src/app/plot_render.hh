#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "base/indexed_image.hh"
#include "files/byte_output.hh"
#include "files/png_format.hh"
#include "plots/preset_table.hh"
#include "strategies/plot.hh"

namespace korvane {

// One plot to make without interaction.
struct RenderSettings {
    int16_t plot = 0;
    uint32_t max_iter = 0;  // 0: the plot's own limit
    bool scan = false;
    bool logged = false;
    bool ega = false;
    int threads = 1;
    bool cycle_check = false;
};

// A finished plot: the screen after the interior fill (contour plots) and the blackening,
// its counters, and how long the set-up and the strategy took.
struct RenderedPlot {
    RenderSettings settings;
    PlotChoice choice;
    std::unique_ptr<UninterruptedHooks> hooks;
    std::unique_ptr<Plot> plot;
    double seconds = 0;
    std::time_t start_time = 0;
    std::time_t end_time = 0;
};

RenderedPlot render_plot(const RenderSettings& settings);

// The threads a plot runs on: the complete scan its own count, the contour plot one.
inline int threads_of(const RenderSettings& settings)
{
    return settings.scan ? settings.threads : 1;
}

// The finished screen, one pixel per screen pixel, in the VGA colours.
IndexedImage screen_image(const RenderedPlot& rendered);

// The shape of a pixel of a width x height screen shown at 4:3, as pHYs gives it: none where
// the pixels are square (640x480); 640x350 has pixels 480/350 times as tall as wide.
std::optional<PixelAspect> pixel_aspect_at_4_3(PixelSize size);

// A picture of a screen as a PNG that viewers show at the screen's shape.
[[nodiscard]] std::string write_screen_png(const IndexedImage& picture, ByteOutput& output);

}  // namespace korvane
