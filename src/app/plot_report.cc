/*
 * Gathers the figures of a finished plot into one record and writes it as text or JSON. The text
 * is the classic run report, printed into a string; the JSON mixes fields of that report with
 * figures read from the plot and its hooks.
 */
#include "app/plot_report.hh"

#include "base/console_sink.hh"

namespace korvane {

PlotReport plot_report_of(const RenderedPlot& rendered)
{
    const Plot& plot = *rendered.plot;
    PlotReport report;
    report.run = report_of(plot, rendered.choice, rendered.start_time, rendered.end_time, 1);
    report.scan = rendered.settings.scan;
    report.width = screen_width;
    report.height = plot.height();
    report.bells = rendered.hooks->bells();
    report.iterations = plot.iterations();
    report.seconds = rendered.seconds;
    return report;
}

std::string text_of(const PlotReport& report)
{
    StringSink text;
    // Only the run part is handed over, so the iterations and seconds stored beside it reach the
    // JSON alone.
    print_run_report(report.run, text);
    return text.text();
}

Json json_of(const PlotReport& report)
{
    Json json = Json::object();
    json["plot"] = report.run.plot.plot_number;
    json["max_iter"] = report.run.plot.max_iter;
    json["strategy"] = report.scan ? "scan" : "contour";
    // Any nonzero log_colors becomes true.
    json["logged"] = report.run.log_colors != 0;
    json["width"] = report.width;
    json["height"] = report.height;
    json["points_calculated"] = report.run.points_calculated;
    json["points_at_max_iter"] = report.run.points_at_max_iter;
    json["bells"] = report.bells;
    json["iterations"] = report.iterations;
    json["seconds"] = report.seconds;
    return json;
}

}  // namespace korvane
