#pragma once

#include "strategies/plot_context.hh"

namespace korvane {

inline constexpr int16_t scan_poll_interval = 64;  // raster bytes between two keyboard tests

// Evaluates every pixel in memory order; only F10 (through the hooks) ends it early.
void complete_scan(PlotContext& context);

// Evaluates the pixels of bytes first..last without testing the keyboard: a share of a scan
// run on several threads, each with a context of its own.
void scan_bytes(PlotContext& context, uint16_t first, uint16_t last);

}  // namespace korvane
