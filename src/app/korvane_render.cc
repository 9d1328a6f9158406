// korvane-render: plots without interaction, for scripts, pictures and measurement.

#include <string>
#include <vector>

#include "app/free_render_run.hh"
#include "app/plot_comparison.hh"
#include "app/plot_render.hh"
#include "app/plot_report.hh"
#include "app/program_messages.hh"
#include "app/progress_bar.hh"
#include "app/render_options.hh"
#include "app/render_signals.hh"
#include "app/strip_join.hh"
#include "app/view_derivation.hh"
#include "base/console_sink.hh"
#include "files/pending_file.hh"
#include "files/standard_streams.hh"
#include "plots/window_shape.hh"

namespace korvane {
namespace {

// Opened before the work, so that a path that cannot be written fails at once.
bool open_output(PendingFile& file, const std::string& path)
{
    // An empty path means that no picture was asked for: nothing is opened, and that counts as
    // success.
    if (path.empty())
        return true;
    if (const std::string error = file.open(path); !error.empty()) {
        complain(error);
        return false;
    }
    return true;
}

bool write_picture(PendingFile& file, const IndexedImage& image)
{
    // The commit is reached only after the whole picture was written without error. Either failure
    // ends up in the same string, so one complaint covers both steps.
    std::string error = write_screen_png(image, file);
    if (error.empty())
        error = file.commit();
    if (!error.empty()) {
        complain(error);
        return false;
    }
    return true;
}

// Tells print() whether a picture has claimed standard output, which the report would otherwise
// share.
bool picture_on_standard_output(const RenderOptions& options)
{
    return PendingFile::is_standard_output(options.png) || PendingFile::is_standard_output(options.diff_png);
}

// The plot and the strategy are passed separately from the options, because a comparison renders
// the same options twice per plot, once with each strategy.
RenderSettings settings_of(const RenderOptions& options, int16_t plot, bool scan)
{
    return RenderSettings{plot,           options.max_iter, scan, options.logged, options.ega, options.threads,
                          options.cycle_check};
}

// Opens the output, renders, writes the picture, and prints the report last. A picture that fails
// to be written therefore ends the run with status 1 and no report.
int render_one(const RenderOptions& options)
{
    PendingFile png;
    if (!open_output(png, options.png))
        return 1;
    const RenderedPlot rendered = render_plot(settings_of(options, options.plot, options.scan));
    if (!options.png.empty() && !write_picture(png, screen_image(rendered)))
        return 1;
    return print(report_text(plot_report_of(rendered), options.json), picture_on_standard_output(options)) ? 0 : 1;
}

int render_comparison(const RenderOptions& options)
{
    PendingFile diff;
    if (!open_output(diff, options.diff_png))
        return 1;

    std::vector<int16_t> plots;
    // Both ends are inclusive: all plots run from 0 to last_plot_number, while a single plot is a
    // range of one, so the list is never empty in that case.
    for (int16_t plot = options.all_plots ? 0 : options.plot; plot <= (options.all_plots ? last_plot_number : options.plot);
         ++plot)
        plots.push_back(plot);
    // The bar is enabled only for a run over all plots with a terminal on standard error, which
    // keeps it out of redirected output.
    ProgressBar progress(options.all_plots && standard_error_is_terminal());

    std::vector<Comparison> comparisons;
    for (int16_t plot : plots) {
        // Shown before the plot is rendered, so it counts finished plots: with 4 to do, the third
        // starts at 2/4, a fraction of 0.5.
        progress.show(static_cast<double>(comparisons.size()) / static_cast<double>(plots.size()),
                      format_text("%zu/%zu plots", comparisons.size(), plots.size()));
        // The two strategies run one after the other, never at once, so that neither's measured
        // time includes competing with the other for the processor.
        const RenderedPlot contour = render_plot(settings_of(options, plot, false));
        const RenderedPlot scan = render_plot(settings_of(options, plot, true));
        comparisons.push_back(compare(contour, scan));
        if (!options.diff_png.empty()) {
            const std::vector<uint8_t> picture = difference_picture(contour, scan);
            if (!write_picture(diff, IndexedImage{scan.plot->picture().size, picture, diff_palette()}))
                return 1;
        }
    }
    // The bar goes before the report is printed, so the two do not mix on a terminal.
    progress.clear();

    // front() is valid here, since a run without all_plots has pushed exactly one comparison.
    const std::string text = options.all_plots ? report_text(comparisons, options.json)
                                               : report_text(comparisons.front(), options.json);
    return print(text, picture_on_standard_output(options)) ? 0 : 1;
}

}  // namespace
}  // namespace korvane

// The checks are ordered by precedence: a refused argument ends with status 2 before anything
// else, then help, version, joining strips and a free view each end the run, and only what remains
// is a classic plot, compared or alone.
int main(int argc, char** argv)
{
    using namespace korvane;
    name_program("korvane-render");
    answer_render_signals();

    const ParsedOptions parsed = parse_render_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        complain(parsed.error);
        return 2;
    }
    const RenderOptions& options = parsed.options;
    if (options.help)
        return print(render_usage()) ? 0 : 1;
    if (options.version)
        return print("korvane-render " KORVANE_VERSION "\n") ? 0 : 1;
    if (!options.join.empty()) {
        // The join decides its own exit status, which is returned whether or not there was an
        // error to print.
        const JoinOutcome joined = join_strips(options.join, options.parts);
        if (!joined.error.empty())
            complain(joined.error);
        return joined.status;
    }
    if (is_free_run(options)) {
        const FreeView view = free_view_of(options);
        // Only a notice: the view is still rendered as given, and the exit status comes from the
        // render alone.
        if (options.free.window && !has_square_pixels(view.window, view.size))
            complain(format_text("--window is drawn as given at %ux%u, which is not its shape: "
                                 "its pixels are not square",
                                 view.size.width, view.size.height));
        return render_free(view, options);
    }
    return options.compare ? render_comparison(options) : render_one(options);
}
