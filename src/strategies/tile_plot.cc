/*
 * Works out one tile of the picture, either by tracing its colour contours and then filling the
 * gaps row by row, or by evaluating each pixel still open. Both ways start from a raster whose
 * border is already evaluated, and leave codes, counts where they are kept, and run counters in
 * the calling thread's scratch. Two small adapters over that raster let the general tracer and the
 * general fill work on a tile. The fill comes last, because it takes its colours from what the
 * trace has settled.
 */
#include "strategies/tile_plot.hh"

#include <array>
#include <cassert>

#include "strategies/contour_tracer.hh"
#include "strategies/interior_fill.hh"

namespace korvane {

namespace {

// A tile as the contour tracer addresses it: 32-bit indices into the framed tile, so a
// neighbour off the tile reads off_screen. The border is known before the trace starts.
class TileSpace {
public:
    using Pixel = uint32_t;
    static constexpr bool border_known = true;
    static constexpr size_t largest_batch = FreeEvaluator::largest_batch;

    TileSpace(const FreeEvaluator& evaluator, PicturePlace origin, TileScratch& scratch)
        : m_evaluator(evaluator), m_origin(origin), m_raster(scratch.raster), m_counters(scratch.counters),
          m_places(scratch.places)
    {
    }

    uint32_t width() const { return m_raster.width(); }
    uint32_t height() const { return m_raster.height(); }
    Pixel at(uint32_t column, uint32_t row) const { return m_raster.index(column, row); }
    int16_t inside() const { return m_evaluator.inside(); }
    int16_t read(Pixel pixel) const { return m_raster.code(pixel); }
    void escapes(std::span<const Pixel> pixels, std::span<Escape> results) const
    {
        assert(pixels.size() <= m_places.size());
        for (size_t i = 0; i < pixels.size(); ++i)
            m_places[i] = place_of(pixels[i]);
        m_evaluator.escapes(std::span(m_places.data(), pixels.size()), results);
    }
    int16_t record(Pixel pixel, uint32_t steps, int16_t code)
    {
        m_evaluator.record(steps, code, m_counters);
        m_raster.set_code(pixel, code);
        if (m_raster.keeps_counts())
            m_raster.set_count(pixel, kept_count(steps, code, inside()));
        return code;
    }
    int16_t code_of(Escape escape) const { return m_evaluator.code_of(escape); }
    // A tile has no tick to serve, so the batch need not shrink as max_iter grows, as
    // PlotContext's does.
    static size_t batch_limit() { return largest_batch; }
    bool stop_requested() const { return m_evaluator.stopped(); }

    // The tile's pixels and their frame, as the raster lays them out.
    void set_up_ahead(ContourAhead& ahead) const
    {
        const uint32_t stride = m_raster.stride();
        const uint32_t rows = m_raster.height() + 2;
        // Slots are raster indices unchanged, so the size must take in the frame too: a height of
        // 257 makes 259 rows.
        ahead.set_up(size_t{stride} * rows, stride, inside());
        for (uint32_t column = 0; column < stride; ++column) {
            ahead.mark_off_screen(column);
            ahead.mark_off_screen((rows - 1) * stride + column);
        }
        for (uint32_t row = 1; row + 1 < rows; ++row) {
            ahead.mark_off_screen(row * stride);
            ahead.mark_off_screen(row * stride + stride - 1);
        }
    }
    static uint32_t slot(Pixel pixel) { return pixel; }
    static Pixel pixel_at(uint32_t slot) { return slot; }

    PicturePlace place_of(Pixel pixel) const
    {
        // With its origin at column 256, row 512, the tile's column 3, row 5 is the picture's
        // column 259, row 517.
        return PicturePlace{m_origin.column + m_raster.column_of(pixel), m_origin.row + m_raster.row_of(pixel)};
    }

private:
    const FreeEvaluator& m_evaluator;
    PicturePlace m_origin;
    TileRaster& m_raster;
    FreeCounters& m_counters;
    std::span<PicturePlace, largest_batch> m_places;
};

// The tile's rows as the interior fill takes them, each a line of its own. A run painted takes
// the count of the pixel before it, its left bound, as it takes that pixel's colour: the same
// on any thread, so that its colours come back from the counts.
class TileLines {
public:
    TileLines(TileRaster& raster, int16_t inside) : m_raster(raster), m_inside(inside) {}

    uint32_t lines() const { return m_raster.height(); }
    uint32_t line_length() const { return m_raster.width(); }
    uint32_t pixel(uint32_t line, uint32_t position) const { return m_raster.index(position, line); }
    uint32_t next(uint32_t line, uint32_t position, bool done) const
    {
        // In a row coded 4, open, open, 4, a search for an open pixel from 0 stops at 1, and one
        // for a done pixel from 1 stops at 3, so the fill paints 1 to 2. The length is tested
        // first, so the search ends before the frame.
        while (position < line_length() && (m_raster.code(pixel(line, position)) != not_calculated) != done)
            ++position;
        return position;
    }
    int16_t read(uint32_t pixel) const { return m_raster.code(pixel); }
    int16_t inside() const { return m_inside; }
    void paint(uint32_t line, uint32_t first, uint32_t last, int16_t code)
    {
        m_raster.fill(pixel(line, first), pixel(line, last), code);
        // The border is evaluated beforehand, so a run starts at column 1 or later and the pixel
        // before it is in the same row. That pixel was evaluated, not painted, since the fill goes
        // on from each run's right bound.
        if (m_raster.keeps_counts())
            m_raster.fill_counts(pixel(line, first), pixel(line, last), m_raster.count(pixel(line, first) - 1));
    }

private:
    TileRaster& m_raster;
    int16_t m_inside;
};

}  // namespace

void evaluate_places(const FreeEvaluator& evaluator, std::span<const PicturePlace> places, std::span<int16_t> codes,
                     FreeCounters& counters, std::span<uint32_t> counts)
{
    std::array<Escape, FreeEvaluator::largest_batch> escapes;
    for (size_t first = 0; first < places.size(); first += escapes.size()) {
        // The last batch may be short, and then only the first batch.size() entries of escapes
        // belong to it.
        const std::span<const PicturePlace> batch = places.subspan(first, std::min(escapes.size(), places.size() - first));
        evaluator.escapes(batch, escapes);
        for (size_t i = 0; i < batch.size(); ++i)
            codes[first + i] = evaluator.record(escapes[i], counters);
        if (!counts.empty())
            for (size_t i = 0; i < batch.size(); ++i)
                counts[first + i] = kept_count(escapes[i].steps, codes[first + i], evaluator.inside());
    }
}

// A tile of 257 x 257 gets 66049 + 1028 + 257 = 67334 places; widening to size_t first keeps the
// product from wrapping at 32 bits.
size_t most_waiting_in_tile(uint32_t width, uint32_t height)
{
    // Every pixel waits at most once after its evaluation; the border and the probe's row
    // may add their pixels once more.
    return size_t{width} * height + 2 * (size_t{width} + height) + width;
}

void contour_plot_tile(const FreeEvaluator& evaluator, PicturePlace origin, TileScratch& scratch)
{
    scratch.stacks.set_up(most_waiting_in_tile(scratch.raster.width(), scratch.raster.height()), evaluator.inside());
    BasicContourTracer<TileSpace, BandStacks> tracer(TileSpace(evaluator, origin, scratch), scratch.stacks, scratch.ahead);
    // The scratch comes from an earlier tile, where the same index meant another place, so escapes
    // worked out ahead there must go before this tile's border is seeded.
    tracer.clear_ahead();
    tracer.seed_border();
    tracer.trace_contours();
    // A stopped trace leaves open pixels it would still have evaluated; filling between them could
    // paint wrong colours, so the tile stays partial.
    if (evaluator.stopped())
        return;
    TileLines lines(scratch.raster, evaluator.inside());
    // Runs between inside points or between two different colours stay not_calculated.
    fill_lines(lines);
}

void scan_tile(const FreeEvaluator& evaluator, PicturePlace origin, TileScratch& scratch)
{
    TileRaster& raster = scratch.raster;
    std::array<PicturePlace, FreeEvaluator::largest_batch> places;
    std::array<uint32_t, FreeEvaluator::largest_batch> pixels;
    std::array<int16_t, FreeEvaluator::largest_batch> codes;
    std::array<uint32_t, FreeEvaluator::largest_batch> counts;
    const std::span<uint32_t> kept = raster.keeps_counts() ? std::span(counts) : std::span<uint32_t>();
    size_t size = 0;
    // places and pixels run in step: entry i of one is the picture's place for the raster index in
    // the other, so codes return to the right pixels.
    const auto flush = [&] {
        evaluate_places(evaluator, std::span(places.data(), size), codes, scratch.counters, kept);
        for (size_t i = 0; i < size; ++i)
            raster.set_code(pixels[i], codes[i]);
        if (!kept.empty())
            for (size_t i = 0; i < size; ++i)
                raster.set_count(pixels[i], counts[i]);
        size = 0;
    };
    for (uint32_t row = 0; row < raster.height(); ++row) {
        for (uint32_t column = 0; column < raster.width(); ++column) {
            const uint32_t pixel = raster.index(column, row);
            // The border came in evaluated; skipping it keeps its points from being counted again.
            if (raster.code(pixel) != not_calculated)
                continue;
            places[size] = PicturePlace{origin.column + column, origin.row + row};
            pixels[size++] = pixel;
            if (size == places.size())
                flush();
        }
    }
    // Takes the last, partly filled batch; with nothing waiting it does nothing.
    flush();
}

}  // namespace korvane
