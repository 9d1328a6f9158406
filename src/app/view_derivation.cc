/*
 * Turns parsed options into the window, iteration limit and colours of a free view, with presets
 * filling in where flags are absent. Options need to pass the flag checks of
 * free_combination_fault before free_view_of is used on them, since it reads the span as soon as a
 * centre is given.
 */
#include "app/view_derivation.hh"

#include "base/console_sink.hh"
#include "plots/preset_table.hh"

namespace korvane {

bool is_free_run(const RenderOptions& options)
{
    return options.free.any() || options.max_iter > highest_max_iter;
}

AskedWindow asked_window(const RenderOptions& options)
{
    if (options.free.window)
        return AskedWindow{*options.free.window, false};
    if (options.free.julia && !options.plot_given)
        return whole_julia_set;
    return preset_window(options.plot);
}

uint32_t limit_of(const RenderOptions& options)
{
    // Zero stands for a limit not given, so the preset's iterations apply.
    return options.max_iter != 0 ? options.max_iter : preset_row(options.plot).iterations;
}

FreeView free_view_of(const RenderOptions& options)
{
    const FreeOptions& flags = options.free;
    FreeView view;
    view.size = flags.size.value_or(PixelSize{640, 480});
    view.window = flags.center ? window_around(*flags.center, *flags.span, view.size)
                               : window_at(asked_window(options), view.size);
    view.max_iter = limit_of(options);
    view.julia = flags.julia;
    view.colors.scheme = options.logged ? ColorScheme::logged : ColorScheme::cyclic;
    view.colors.bands = flags.bands.value_or(classic_bands);
    if (flags.palette)
        view.colors.palette = *flags.palette;
    return view;
}

std::string free_combination_fault(const RenderOptions& options)
{
    const FreeOptions& flags = options.free;
    if (flags.window && flags.center)
        return "--window and --center both give the window: choose one";
    if (flags.center.has_value() != flags.span.has_value())
        return "--center and --span go together";
    if (options.plot_given && (flags.window || flags.center))
        return "--plot gives a preset's window: leave it out with --window or --center";
    if (options.ega)
        return "--ega is the classic 640x350 screen; a free view takes --size";
    if (options.all_plots)
        return "--plot all compares the classic plots; leave out the free view's flags";
    // Has to follow the check that --center and --span come together, as building the view
    // dereferences both.
    const FreeView view = free_view_of(options);
    if (std::string fault = free_view_fault(view); !fault.empty())
        return fault;
    const uint32_t factor = flags.supersample.value_or(1);
    // The view is tested at its own size first, so a fault it has anyway is reported plainly; one
    // that appears only in the larger trace, at factor 3 say, gets the --supersample 3 prefix.
    if (std::string fault = free_view_fault(supersampled(view, factor)); !fault.empty())
        return format_text("--supersample %u traces %u times the size each way: ", factor, factor) + fault;
    return {};
}

}  // namespace korvane
