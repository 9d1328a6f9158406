/*
 * Makes one finished classic plot without interaction and turns its screen into a PNG. render_plot
 * settles the view and limit from the preset, times the chosen strategy, then completes the
 * picture outside the timing. The result owns its plot, from which the screen image is taken
 * later.
 */
#include "app/plot_render.hh"

#include <chrono>
#include <numeric>

#include "files/png_encoder.hh"

namespace korvane {

RenderedPlot render_plot(const RenderSettings& settings)
{
    RenderedPlot rendered;
    rendered.settings = settings;
    PlotChoice& choice = rendered.choice;
    choice.plot_number = settings.plot;
    const plot_preset& preset = preset_row(choice.plot_number);
    choice.view = View{preset.x_max, preset.x_min, preset.y_max, preset.y_min};
    choice.max_iter = settings.max_iter != 0 ? settings.max_iter : preset.iterations;

    // The plot is built on a reference to the hooks, so they come first. Being on the heap, they
    // keep their address when the result is moved.
    rendered.hooks = std::make_unique<UninterruptedHooks>();
    rendered.plot = std::make_unique<Plot>(*rendered.hooks);
    Plot& plot = *rendered.plot;
    plot.set_cycle_check(settings.cycle_check);

    // Timed as the program times a plot: the set-up and the strategy, not the fill.
    rendered.start_time = std::time(nullptr);
    const auto started = std::chrono::steady_clock::now();
    plot.set_up(choice.view, choice.max_iter, settings.logged ? ColorScheme::logged : ColorScheme::cyclic,
                screen_width, settings.ega ? 350 : 480);
    if (settings.scan)
        plot.complete_scan(settings.threads);
    else
        plot.contour_plot();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    rendered.seconds = seconds.count();
    rendered.end_time = std::time(nullptr);

    // Only the contour plot is filled, while the blackening applies to both strategies and comes
    // last.
    if (!settings.scan)
        plot.interior_fill();
    plot.blacken_inside();
    return rendered;
}

IndexedImage screen_image(const RenderedPlot& rendered)
{
    return rendered.plot->picture();
}

std::optional<PixelAspect> pixel_aspect_at_4_3(PixelSize size)
{
    // A pixel is 4/width wide and 3/height tall: pixels per unit across and down are in the
    // ratio 3 * width : 4 * height.
    const uint32_t across = 3 * size.width;
    // For 640x350 this compares 1920 with 1400, whose common divisor 40 gives 48:35; for 640x480
    // both are 1920, so no shape is recorded.
    const uint32_t down = 4 * size.height;
    if (across == down)
        return std::nullopt;
    const uint32_t common = std::gcd(across, down);
    return PixelAspect{across / common, down / common};
}

std::string write_screen_png(const IndexedImage& picture, ByteOutput& output)
{
    return write_indexed_png(picture, pixel_aspect_at_4_3(picture.size), output);
}

}  // namespace korvane
