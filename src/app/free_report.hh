#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/report_json.hh"
#include "strategies/free_render.hh"

namespace korvane {

// What korvane-render reports of a free view's run: one record, written once as the text
// report and once as JSON.
struct FreeRunReport {
    FreeView view;     // as drawn, its colours too
    PixelSize traced;  // supersampled, the size it was traced at
    std::optional<RowRange> rows;
    bool scan = false;
    uint32_t supersample = 1;
    unsigned threads = 1;
    FreeRenderResult result;
    double seconds = 0;
    long peak_memory_bytes = 0;
};

std::string text_of(const FreeRunReport& report);
Json json_of(const FreeRunReport& report);

// The contour plot of a free view against its complete scan.
struct FreeComparisonReport {
    FreeView view;
    FreeCounters contour;
    FreeCounters scan;
    double contour_seconds = 0;
    double scan_seconds = 0;
    uint64_t differing_pixels = 0;
    long peak_memory_bytes = 0;
};

std::string text_of(const FreeComparisonReport& report);
Json json_of(const FreeComparisonReport& report);

// The most memory the run has held, in bytes.
long peak_memory_bytes();

}  // namespace korvane
