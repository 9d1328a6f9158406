// korvane-render: one plot without interaction, for scripts, pictures and measurement.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/render_options.hh"
#include "platform/png_file.hh"
#include "plots/console_sink.hh"
#include "screens/run_report.hh"
#include "strategies/plot.hh"

namespace korvane {
namespace {

constexpr const char* program = "korvane-render";

void complain(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
}

// Standard output; a failed write is reported once, at the end.
bool print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        complain("cannot write to standard output");
        return false;
    }
    return true;
}

std::string json_report(const RenderOptions& options, const PlotChoice& choice, const Plot& plot,
                        long bells, double seconds)
{
    const RunCounters& counters = plot.counters();
    return format_text(
        "{\"plot\": %d, \"max_iter\": %lu, \"strategy\": \"%s\", \"logged\": %s, \"width\": %d, "
        "\"height\": %d, \"points_calculated\": %ld, \"points_at_max_iter\": %ld, \"bells\": %ld, "
        "\"iterations\": %llu, \"seconds\": %.6f}\n",
        choice.plot_number, static_cast<unsigned long>(choice.max_iter), options.scan ? "scan" : "contour",
        options.logged ? "true" : "false", screen_width, plot.height(), static_cast<long>(counters.points_calculated),
        static_cast<long>(counters.points_at_max_iter), bells, static_cast<unsigned long long>(plot.iterations()),
        seconds);
}

int render(const RenderOptions& options)
{
    PlotChoice choice;
    choice.plot_number = options.plot;
    const plot_preset& preset = preset_table[static_cast<size_t>(choice.plot_number)];
    choice.view = View{preset.x_max, preset.x_min, preset.y_max, preset.y_min};
    choice.max_iter = options.max_iter != 0 ? options.max_iter : preset.iterations;

    PendingFile png;
    if (!options.png.empty()) {
        if (const std::string error = png.open(options.png); !error.empty()) {
            complain(error);
            return 1;
        }
    }

    UninterruptedHooks hooks;
    auto plot = std::make_unique<Plot>(hooks);
    const int16_t height = options.ega ? 350 : 480;

    RunReport report;
    report.start_time = std::time(nullptr);
    const auto started = std::chrono::steady_clock::now();
    plot->set_up(choice.view, choice.max_iter, options.logged ? ColorScheme::logged : ColorScheme::cyclic,
                 screen_width, height);
    if (options.scan)
        plot->complete_scan();
    else
        plot->contour_plot();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    report.end_time = std::time(nullptr);

    if (!options.scan)
        plot->interior_fill();
    plot->blacken_inside();

    if (!options.png.empty()) {
        const IndexedImage image{screen_width, height,
                                 std::span(plot->raster().pixels.data(), size_t{screen_width} * height)};
        if (const std::string error = png.commit(encode_indexed_png(image)); !error.empty()) {
            complain(error);
            return 1;
        }
    }

    if (options.json)
        return print(json_report(options, choice, *plot, hooks.bells(), seconds.count())) ? 0 : 1;

    report.plot_completed = 1;
    report.plot = choice;
    take_plot_results(report, *plot);
    StringSink text;
    print_run_report(report, text);
    return print(text.text()) ? 0 : 1;
}

}  // namespace
}  // namespace korvane

int main(int argc, char** argv)
{
    using namespace korvane;
    // A reader that goes away early gets an error from write, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);

    const ParsedOptions parsed = parse_render_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        complain(parsed.error);
        return 2;
    }
    if (parsed.options.help)
        return print(render_usage) ? 0 : 1;
    if (parsed.options.version)
        return print("korvane-render 1.1\n") ? 0 : 1;
    return render(parsed.options);
}
