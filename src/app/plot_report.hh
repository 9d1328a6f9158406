#pragma once

#include <cstdint>
#include <string>

#include "app/plot_render.hh"
#include "app/report_json.hh"
#include "screens/run_report.hh"

namespace korvane {

// What korvane-render reports of a classic plot: the classic program's run report, and the
// figures its JSON adds. One record, written once as text and once as JSON.
struct PlotReport {
    RunReport run;
    bool scan = false;
    int width = 0;
    int height = 0;
    long bells = 0;
    uint64_t iterations = 0;
    double seconds = 0;  // the set-up and the strategy, from a monotonic clock
};

PlotReport plot_report_of(const RenderedPlot& rendered);

// The classic run report, as the program prints it.
std::string text_of(const PlotReport& report);
Json json_of(const PlotReport& report);

}  // namespace korvane
