#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "raster/tile_raster.hh"
#include "strategies/band_stacks.hh"
#include "strategies/contour_ahead.hh"
#include "strategies/free_evaluator.hh"

namespace korvane {

// What one thread keeps from tile to tile: the tile's raster, its work lists, what its trace
// works out ahead, the places of a batch, the colours of the rows it encodes and its counts.
struct TileScratch {
    TileRaster raster;
    BandStacks stacks;
    ContourAhead ahead;
    std::array<PicturePlace, FreeEvaluator::largest_batch> places;
    std::vector<uint8_t> piece_colors;
    FreeCounters counters;
};

// Evaluates pixels of the picture, in batches, and gives their codes in order, and their
// counts (kept_count) where counts has room for them.
void evaluate_places(const FreeEvaluator& evaluator, std::span<const PicturePlace> places, std::span<int16_t> codes,
                     FreeCounters& counters, std::span<uint32_t> counts = {});

// A tile as a plot of its own: its raster set up with its border already evaluated, at
// origin in the picture. The contour plot traces and fills it; the scan evaluates the rest.
// A raster set up with counts gets every pixel's count too.
void contour_plot_tile(const FreeEvaluator& evaluator, PicturePlace origin, TileScratch& scratch);
void scan_tile(const FreeEvaluator& evaluator, PicturePlace origin, TileScratch& scratch);

// The room a tile of this size needs in its work lists.
size_t most_waiting_in_tile(uint32_t width, uint32_t height);

}  // namespace korvane
