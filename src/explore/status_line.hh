#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "explore/explore_view.hh"
#include "strategies/free_evaluator.hh"

namespace korvane {

// What the status line under the picture tells.
struct StatusFacts {
    ExploreView view;
    TraceSize size;
    long double zoom = 1;
    double seconds = 0;                     // the trace's time so far
    std::optional<FreeCounters> counters;   // once the picture is whole
    bool comparing = false;                 // the difference is asked for
    std::optional<uint64_t> differing;      // once the other strategy's picture is whole too
    std::string message;                    // a word on the last action, if any
};

// A word on the last action, if any; the centre (with the digits that tell its pixels apart),
// span, zoom, limit, contour plot or scan; then what the trace has come to: the points
// evaluated and their share, and the time.
std::string status_line(const StatusFacts& facts);

}  // namespace korvane
