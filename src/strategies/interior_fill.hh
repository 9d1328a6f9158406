#pragma once

#include "raster/plot_raster.hh"

namespace korvane {

// Paints every run of uncalculated pixels whose two calculated bounds have the same band
// colour, in that colour. Rows get no special treatment: the raster is one long line.
void interior_fill(PlotRaster& raster);

}  // namespace korvane
