#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "explore/explore_view.hh"
#include "strategies/free_evaluator.hh"

namespace korvane {

// What the status line under the picture tells.
struct StatusFacts {
    ExploreView view;
    PixelSize size;
    long double zoom = 1;
    double seconds = 0;                     // the trace's time so far
    std::optional<FreeCounters> counters;   // once the picture is whole
    bool comparing = false;                 // the difference is asked for
    std::optional<uint64_t> differing;      // once the other strategy's picture is whole too
    std::string message;                    // a word on the last action, if any
};

// A word on the last action, if any; the centre (with the digits that tell its pixels apart),
// span, zoom, limit, contour plot or scan, the bands and palette where they are not the classic
// ones; then what the trace has come to: the points evaluated and their share, and the time.
// In lines of at most `columns`: one line where it fits, in full or else in shorter forms; then
// up to `rows` lines, in full or else shorter; and where even that is too long, cut at the end.
std::vector<std::string> status_lines(const StatusFacts& facts, int columns, int rows);

}  // namespace korvane
