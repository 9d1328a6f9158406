#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "plots/free_view.hh"
#include "raster/color_table.hh"
#include "strategies/free_evaluator.hh"

namespace korvane {

struct FreeRenderSettings {
    FreeView view;
    bool scan = false;
    ColorScheme colors = ColorScheme::cyclic;
    unsigned threads = 1;
    bool cycle_check = false;
    uint16_t bands = classic_bands;
};

// A band of rows as the sink encodes it: its bytes, a checksum of what they encode and its length.
struct EncodedRows {
    std::vector<uint8_t> bytes;
    uint32_t checksum = 1;
    uint64_t length = 0;
};

// A tile whose every pixel is known: the colours of its rows (palette indices), stride apart,
// from its top left pixel at origin in the picture. Its edges are shared with its neighbours.
struct FinishedTile {
    PicturePlace origin;
    uint32_t width = 0;
    uint32_t height = 0;
    std::span<const uint8_t> colors;
    size_t stride = 0;

    uint8_t color(uint32_t column, uint32_t row) const { return colors[row * stride + column]; }
};

// Where a free view's finished rows go, a band of rows at a time: encode runs on the pool,
// on any thread and in any order, so what it gives must follow from its arguments alone (and
// what stays fixed during the render); the colours are its own to overwrite. write then takes
// the encoded bands on the calling thread in row order (false: the render is to end).
// A sink that shows the picture as it grows hears of each tile as soon as it is done, on
// the pool, on any thread, while other tiles go on; the colours are only valid during the call.
class RowSink {
public:
    virtual EncodedRows encode(std::span<uint8_t> colors, uint32_t width, uint32_t first_row,
                               uint32_t rows) const = 0;
    virtual bool write(EncodedRows& encoded, uint32_t first_row, uint32_t rows) = 0;
    virtual void tile_finished(const FinishedTile& /*tile*/) {}

protected:
    ~RowSink() = default;
};

// The grid of tiles, which depends on the picture's size alone: tiles of side + 1 pixels
// each way that share their edges (seams) with their neighbours.
struct TileGrid {
    explicit TileGrid(uint32_t width, uint32_t height);

    uint32_t side = 256;
    uint32_t across = 1;
    uint32_t bands = 1;
};

struct FreeRenderResult {
    FreeCounters counters;
    uint64_t tiles = 0;
    bool finished = false;  // false: abandoned by the stop flag or a failed write
};

// Renders the view in tiles on threads threads, band of tiles after band, each band's seams
// evaluated first; the picture and every count are the same for any number of threads.
// Memory grows with the width, not the height.
FreeRenderResult render_free_view(const FreeRenderSettings& settings, RowSink& sink, std::atomic<bool>& stop);

}  // namespace korvane
