#pragma once

#include "strategies/plot_context.hh"

namespace korvane {

inline constexpr int16_t scan_poll_interval = 64;  // raster bytes between two keyboard tests

// Evaluates every pixel in memory order; only F10 (through the hooks) ends it early.
void complete_scan(PlotContext& context);

// The same scan with its evaluations shared among threads workers, which work out stretches
// of bytes ahead; the calling thread records them in order, testing the keyboard and ticking
// where the scan on one thread does: the same picture, counts and keys.
void complete_scan(PlotContext& context, unsigned threads);

}  // namespace korvane
