#pragma once

#include <cstdint>
#include <ctime>

#include "plots/preset_table.hh"

namespace korvane {

class ConsoleSink;
class Plot;

// What the run report tells: the run state at the end of the run.
struct RunReport {
    std::time_t start_time = 0;
    std::time_t end_time = 0;
    int16_t plot_completed = 0;
    int32_t points_calculated = 0;
    int32_t points_at_max_iter = 0;
    PlotChoice plot;
    int16_t log_colors = 0;
};

inline constexpr int16_t rate_test_plot = 34;

// The report of a run that made this plot: its counters and log switch as the plot left them.
RunReport report_of(const Plot& plot, const PlotChoice& choice, std::time_t start_time, std::time_t end_time,
                    int16_t plot_completed);

void print_run_report(const RunReport& report, ConsoleSink& console);
void print_report_parameters(const RunReport& report, ConsoleSink& console);

}  // namespace korvane
