/*
 * Gathers the outcome of a run into a RunReport and prints it as text on a console. report_of
 * takes the counters and log switch from the plot and the rest from its arguments, so printing
 * needs only the report and no longer the plot. print_run_report writes the time, the completion
 * state, the parameters through print_report_parameters, and then the point counts. A completed
 * run of the rate test plot also gets a speed line.
 */
#include "screens/run_report.hh"

#include "base/console_sink.hh"
#include "strategies/plot.hh"

namespace korvane {

namespace {
constexpr int32_t seconds_per_hour = 3600;
constexpr int32_t seconds_per_minute = 60;
}  // namespace

RunReport report_of(const Plot& plot, const PlotChoice& choice, std::time_t start_time, std::time_t end_time,
                    int16_t plot_completed)
{
    RunReport report;
    report.start_time = start_time;
    report.end_time = end_time;
    report.plot_completed = plot_completed;
    report.plot = choice;
    report.points_calculated = plot.counters().points_calculated;
    report.points_at_max_iter = plot.counters().points_at_max_iter;
    report.log_colors = static_cast<int16_t>(plot.colors().log_colors);
    return report;
}

void print_run_report(const RunReport& report, ConsoleSink& console)
{
    // Only the value 1 counts as completed, so an interrupted rate test gets no speed line.
    const bool rate_test = report.plot_completed == 1 && report.plot.plot_number == rate_test_plot;
    double iterations_per_second = 0.0;
    int32_t elapsed_seconds = static_cast<int32_t>(report.end_time - report.start_time);
    // Plot 34 lies wholly inside the set, so every point ran the full max_iter steps.
    if (rate_test && elapsed_seconds > 0) {
        // Widening max_iter first makes the product 64-bit: 10,000 steps times 300,000 points is
        // 3,000,000,000, too large for int32_t. Over 7 seconds that gives 428,571,428.
        const int64_t whole_rate = int64_t{report.plot.max_iter} * report.points_at_max_iter / elapsed_seconds;
        iterations_per_second = static_cast<double>(whole_rate);  // the quotient truncates first
    }

    // Each step takes its whole units out of the remainder: 3725 seconds give 1 hour, then 125
    // seconds give 2 minutes and leave 5 seconds.
    const auto hours = static_cast<int16_t>(elapsed_seconds / seconds_per_hour);
    elapsed_seconds -= hours * seconds_per_hour;
    const auto minutes = static_cast<int16_t>(elapsed_seconds / seconds_per_minute);
    elapsed_seconds -= minutes * seconds_per_minute;
    const auto seconds = static_cast<int16_t>(elapsed_seconds);

    console.write("\nCalculation time was ");
    if (hours >= 1)
        console.write(format_text("%d hrs, %d min, %d sec.\n", hours, minutes, seconds));
    else if (minutes >= 1)
        console.write(format_text("%d min, %d sec.\n", minutes, seconds));
    else
        console.write(format_text("%d sec.\n", seconds));

    console.write("The plot was ");
    if (report.plot_completed != 1)
        console.write("not ");
    console.write("completed.\n");
    console.write("\n\n");

    print_report_parameters(report, console);

    console.write(format_text("\n\n%ld points were calculated, ", static_cast<long>(report.points_calculated)));
    if (report.points_at_max_iter == 0)
        console.write("none were at max_iter.");
    else if (report.points_at_max_iter == 1)
        console.write("one of which was at max_iter.");
    else
        console.write(format_text("of which %ld were at max_iter.", static_cast<long>(report.points_at_max_iter)));

    // A rate test that took less than a second skips the division above and still prints this
    // line, with a rate of 0.
    if (rate_test)
        console.write(format_text("\n%1.0f iterations per second\n", iterations_per_second));
    console.write("\n\n");
}

// The description is looked up by plot number, while the limits and max_iter come from the choice
// itself. The last line is left open, so the caller supplies the line break that follows.
void print_report_parameters(const RunReport& report, ConsoleSink& console)
{
    const PlotChoice& plot = report.plot;
    console.write(format_text("PLOT NUMBER %d, ", plot.plot_number));
    console.write(format_text("%s \n", preset_row(plot.plot_number).description));
    console.write(format_text("   X Max=%1.8f\n", plot.view.x_max));
    console.write(format_text("   X Min=%1.8f\n", plot.view.x_min));
    console.write(format_text("   Y Max=%1.8f\n", plot.view.y_max));
    console.write(format_text("   Y Min=%1.8f\n", plot.view.y_min));
    console.write(format_text("max_iter=%ld,  log switch is ", static_cast<long>(plot.max_iter)));
    console.write(report.log_colors == 0 ? "OFF                " : "ON                 ");
}

}  // namespace korvane
