#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "plots/free_view.hh"
#include "raster/color_table.hh"
#include "strategies/free_evaluator.hh"

namespace korvane {

// Some of a picture's rows, [first, end).
struct RowRange {
    uint32_t first = 0;
    uint32_t end = 0;
};

// How a view is traced: by the contour plot or the complete scan, with or without the cycle
// check, on so many threads; the picture and its counts are the same on any number.
struct TraceMethod {
    bool scan = false;
    bool cycle_check = false;
    unsigned threads = 1;
    // Only these rows of the picture (some, all inside it), exactly as the whole picture has
    // them; none: every row.
    std::optional<RowRange> rows = std::nullopt;
};

// Some rows as the encoder encodes them: their bytes, a checksum of what they encode and its length.
struct EncodedRows {
    std::vector<uint8_t> bytes;
    uint32_t checksum = 1;
    uint64_t length = 0;
};

// How far a render has come, by its work: the real cost of what is done (iterations, and a
// point's own work for each point evaluated) against an estimate of the whole. The seams'
// points are all known, and the cost of those done gives theirs. A tile's expected cost
// follows from the colour changes along its border (which is also the order the tiles are
// taken in, the busiest first), counted at what the finished tiles cost for theirs; tiles
// whose borders are not in yet count as the mean of those that are. The tiles left lean on a
// first guess too, that they cost as much as the seams, as if an eighth of them had finished
// at it: the first tiles to finish are the quick ones, and would promise too soon an end.
struct RenderProgress {
    uint64_t seam_points = 0;  // in all
    uint64_t seam_points_done = 0;
    uint64_t seam_cost_done = 0;
    uint64_t tile_cost_done = 0;
    uint64_t expected_done = 0;   // of the finished tiles
    uint64_t expected_known = 0;  // of the tiles whose borders are in, finished or not
    uint64_t tiles_known = 0;
    uint64_t tiles = 0;  // in all

    // The share of the estimated whole that is done, 0 until some is.
    double share() const;
};

// Hears how far a render has come, on any thread, after each chunk of seams and each tile, one
// call at a time and in order.
class ProgressListener {
public:
    virtual void progressed(const RenderProgress& progress) = 0;

protected:
    ~ProgressListener() = default;
};

// A tile whose every pixel is known: the colours of its rows (palette indices), stride apart,
// from its top left pixel at origin in the picture. Its edges are shared with its neighbours.
struct FinishedTile {
    PicturePlace origin;
    PixelSize size;
    std::span<const uint8_t> colors;
    size_t stride = 0;

    uint8_t color(uint32_t column, uint32_t row) const { return colors[row * stride + column]; }
};

// Encodes a free view's finished rows, a piece of rows at a time, and writes them (the PNG):
// encode runs on the pool, on any thread and in any order, so what it gives must follow from
// its arguments alone (and what stays fixed during the render); the colours are its own to
// overwrite. write then takes the encoded pieces on the calling thread in row order (false:
// the render is to end). Rows are counted from the top of the whole picture, also when only
// some of them are rendered.
class RowEncoder {
public:
    virtual EncodedRows encode(std::span<uint8_t> colors, uint32_t width, uint32_t first_row,
                               uint32_t rows) const = 0;
    virtual bool write(EncodedRows& encoded, uint32_t first_row, uint32_t rows) = 0;

protected:
    ~RowEncoder() = default;
};

// Hears of each tile as soon as it is done, to show the picture as it grows (the explorer's
// live view): on the pool, on any thread, while other tiles go on; the colours are only valid
// during the call.
class TileListener {
public:
    virtual void tile_finished(const FinishedTile& tile) = 0;

protected:
    ~TileListener() = default;
};

// Takes a free view's escape counts, some whole rows of them at a time, on the calling thread
// in row order after the encoder has written them (false: the render is to end). A pixel's
// count is its own where it was evaluated (counted_inside when inside), that of the pixel its
// fill started from, to its left in its row, where it was filled, and counted_inside where
// nothing reached it: the same on any number of threads, so that the counts coloured again
// are the picture.
class CountWriter {
public:
    virtual bool write_counts(std::span<const uint32_t> counts, uint32_t first_row, uint32_t rows) = 0;

protected:
    ~CountWriter() = default;
};

// Where a render's results go, each one optional: its rows to the encoder, its tiles as they
// finish to the tile listener, how far it has come to the progress listener, its counts to the
// count writer. Without an encoder no row is copied or encoded; without a count writer no
// count is kept.
struct RenderOutlets {
    RowEncoder* encoder = nullptr;
    TileListener* tiles = nullptr;
    ProgressListener* progress = nullptr;
    CountWriter* counts = nullptr;
};

// The grid of tiles, which depends on the picture's size alone: tiles of side + 1 pixels
// each way that share their edges (seams) with their neighbours.
struct TileGrid {
    explicit TileGrid(PixelSize size);

    uint32_t side = 256;
    uint32_t across = 1;
    uint32_t tile_rows = 1;

    // The tile row that gives the picture this row. A tile row shares its bottom row with the
    // one below, which gives it, so that tile row t gives rows t * side to (t + 1) * side - 1
    // (the last one to the bottom) and rows cut at multiples of 256 take whole tile rows.
    uint32_t tile_row_of(uint32_t row) const { return std::min(row / side, tile_rows - 1); }

    // A tile row's rows are compressed in pieces of piece_rows from its first, so that the
    // pieces spread over the pool; a row's piece, numbered down the picture. A join of strips
    // compresses them in the same pieces, so that it writes the whole picture's file.
    uint32_t piece_rows = 1;
    uint64_t piece_of_row(uint32_t row) const
    {
        const uint32_t tile_row = tile_row_of(row);
        return uint64_t{tile_row} * (side + 1) + (row - tile_row * side) / piece_rows;
    }
};

struct FreeRenderResult {
    FreeCounters counters;
    uint64_t tiles = 0;
    bool finished = false;  // false: abandoned by the stop flag or a failed write
};

// Renders the view in tiles on the method's threads, tile row after tile row, each one's seams
// evaluated first; the picture and every count are the same for any number of threads.
// Memory grows with the width, not the height. Some of the rows alone take the tile rows that
// hold them, the top row of the first evaluated as a seam, and the counts are theirs.
FreeRenderResult render_free_view(const FreeView& view, const TraceMethod& method, const RenderOutlets& outlets,
                                  std::atomic<bool>& stop);

}  // namespace korvane
