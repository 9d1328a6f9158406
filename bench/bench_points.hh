#pragma once

#include <cstdint>
#include <vector>

#include "plots/coordinate_tables.hh"
#include "raster/escape_count.hh"

namespace korvane {

// Points of a preset plot at 640 x 480, formed as the evaluator forms them.
std::vector<PlanePoint> border_ring_points(int16_t plot);
std::vector<PlanePoint> row_points(int16_t plot, int row);

uint32_t preset_max_iter(int16_t plot);

// The z <- z^2 + c steps these counts cost.
uint64_t steps_of(const std::vector<uint32_t>& counts, uint32_t max_iter);

}  // namespace korvane
