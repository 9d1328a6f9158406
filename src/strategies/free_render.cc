#include "strategies/free_render.hh"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#include "plots/free_coordinates.hh"
#include "strategies/thread_pool.hh"
#include "strategies/tile_plot.hh"

namespace korvane {

namespace {

// Tile rows in flight: at least enough that the pool has tiles to take while one is written;
// more, up to the memory their rows may take, since a tile row waits for its slowest tile and
// those after it only start when it is written. The count follows from the width alone.
// Seams in chunks, and a tile row's encoding in pieces, small enough to spread over the pool.
constexpr size_t fewest_tile_rows_in_flight = 3;
constexpr size_t room_for_tile_rows = size_t{48} << 20;
constexpr size_t seam_chunk = 512;
constexpr uint32_t piece_pixels = 65536;
// What evaluating a point costs beside its iterations, in iterations: the tracer's bookkeeping
// and the kernel's start.
constexpr uint64_t point_cost = 32;

// The work between two readings of the counters, in iterations.
uint64_t work_of(const FreeCounters& before, const FreeCounters& after)
{
    return after.iterations - before.iterations + point_cost * (after.points_calculated - before.points_calculated);
}

size_t tile_rows_in_flight(uint32_t width, uint32_t side, uint32_t tile_rows, bool counts)
{
    // Its colours as traced, and their counts.
    const size_t tile_row_bytes = size_t{width} * (side + 1) * (1 + (counts ? sizeof(uint32_t) : 0));
    return std::min<size_t>(std::max(room_for_tile_rows / tile_row_bytes, fewest_tile_rows_in_flight), tile_rows);
}

// Jobs still to finish; a wait gives up once the render is stopped.
class Countdown {
public:
    void reset(size_t count)
    {
        const std::scoped_lock lock(m_mutex);
        m_count = count;
    }
    void done()
    {
        const std::scoped_lock lock(m_mutex);
        if (--m_count == 0)
            m_zero.notify_all();
    }
    bool wait(const std::atomic<bool>& stop)
    {
        std::unique_lock lock(m_mutex);
        while (m_count != 0) {
            if (stop.load())
                return false;
            m_zero.wait_for(lock, std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_zero;
    size_t m_count = 0;
};

// One tile row on its way: the colours of its rows as traced (the first shared with the tile
// row above), then, where there is an encoder, their encoding in pieces of rows. Its seams are all evaluated, so where a
// tile takes its border from them black is inside; a code's byte would not do, with 255
// colour bands and inside above them. Its rows are sized once and kept from tile row to tile
// row: a tile row's worth freed on a worker each time would stay with that worker's allocator
// arena, and the peak would grow with the threads and the height. Every colour is written
// before it is read, so their memory is not cleared first, and is touched by the workers that
// fill it. Their counts, where they are written, lie beside them in the same places.
struct TileRowSlot {
    uint32_t first_row = 0;
    uint32_t last_row = 0;
    uint8_t* traced = nullptr;
    uint32_t* counts = nullptr;
    bool top_seam = false;  // its first row is a seam of its own
    size_t seams = 0;
    std::atomic<size_t> next_seams{0};  // the first of the seams no one has taken
    std::vector<EncodedRows> pieces;
    std::atomic<uint32_t> tiles_left{0};
    Countdown seams_left;
    Countdown finished;
};

class FreeRender {
public:
    FreeRender(const FreeView& view, const TraceMethod& method, const RenderOutlets& outlets, std::atomic<bool>& stop)
        : m_method(method), m_view(view), m_encoder(outlets.encoder), m_tiles(outlets.tiles),
          m_listener(outlets.progress), m_count_writer(outlets.counts), m_stop(stop), m_coordinates(m_view),
          m_grid(m_view.size), m_rows(method.rows.value_or(RowRange{0, m_view.size.height})),
          m_first_tile_row(m_grid.tile_row_of(m_rows.first)), m_end_tile_row(m_grid.tile_row_of(m_rows.end - 1) + 1),
          m_scratch(std::max(1u, method.threads) + 1),
          m_slots(tile_rows_in_flight(m_view.size.width, m_grid.side, m_end_tile_row - m_first_tile_row,
                                      m_count_writer != nullptr))
    {
        m_progress.tiles = uint64_t{m_grid.across} * (m_end_tile_row - m_first_tile_row);
        for (uint32_t tile_row = m_first_tile_row; tile_row < m_end_tile_row; ++tile_row) {
            TileRowSlot slot;
            place_tile_row(slot, tile_row);
            m_progress.seam_points += slot.seams;
        }
        build_color_table(m_colors, m_view.max_iter, m_view.colors.scheme, m_view.colors.bands);
        // One block for the rows of every slot, so that it goes back to the system at once.
        m_traced = std::make_unique_for_overwrite<uint8_t[]>(tile_row_size() * m_slots.size());
        for (size_t i = 0; i < m_slots.size(); ++i)
            m_slots[i].traced = m_traced.get() + i * tile_row_size();
        if (m_count_writer != nullptr) {
            m_counts = std::make_unique_for_overwrite<uint32_t[]>(tile_row_size() * m_slots.size());
            for (size_t i = 0; i < m_slots.size(); ++i)
                m_slots[i].counts = m_counts.get() + i * tile_row_size();
        }
    }

    FreeRenderResult run()
    {
        const FreeEvaluator evaluator(m_view, m_coordinates, m_colors, m_method.cycle_check, m_stop);
        m_evaluator = &evaluator;
        // Tile rows pass through the slots in order: their seams, then their tiles once the seams
        // are in, then their writing, which frees the slot for a tile row that many further on.
        const auto in_flight = static_cast<uint32_t>(m_slots.size());
        const auto seamable = [&](uint32_t written) { return std::min(m_end_tile_row, written + in_flight); };
        ThreadPool pool(workers());  // joined before anything it uses goes
        m_pool = &pool;
        FreeRenderResult result;
        uint32_t seamed = m_first_tile_row;
        uint32_t launched = m_first_tile_row;
        uint32_t written = m_first_tile_row;
        bool going = true;
        while (going && written < m_end_tile_row) {
            if (seamed < seamable(written))
                pool.submit_urgent(seam_jobs(std::exchange(seamed, seamable(written)), seamable(written)));
            else if (launched < seamed)
                going = launch_tiles(std::exchange(launched, seamed), seamed);
            else
                going = write_tile_row(written++);
        }
        if (!going) {
            m_stop = true;
            return result;
        }
        result.finished = true;
        result.tiles = uint64_t{m_grid.across} * (m_end_tile_row - m_first_tile_row);
        for (const TileScratch& scratch : m_scratch)
            result.counters += scratch.counters;
        return result;
    }

private:
    // The pool's workers; the calling thread, which has the last scratch, helps with seams.
    unsigned workers() const { return static_cast<unsigned>(m_scratch.size() - 1); }
    size_t tile_row_size() const { return size_t{m_view.size.width} * (m_grid.side + 1); }
    TileRowSlot& slot_of(uint32_t tile_row) { return m_slots[tile_row % m_slots.size()]; }
    uint32_t tile_first_column(uint32_t tile) const { return tile * m_grid.side; }
    uint32_t tile_last_column(uint32_t tile) const
    {
        return std::min(tile_first_column(tile) + m_grid.side, m_view.size.width - 1);
    }

    // The tile rows' seams, for the pool to take urgently: each one's last row (and the first
    // one's first), and in the rows between them where tiles meet and at the picture's right
    // edge.
    std::vector<ThreadPool::Job> seam_jobs(uint32_t first_tile_row, uint32_t end_tile_row)
    {
        std::vector<ThreadPool::Job> jobs;
        for (uint32_t tile_row = first_tile_row; tile_row < end_tile_row; ++tile_row)
            add_seam_jobs(slot_of(tile_row), tile_row, jobs);
        return jobs;
    }
    // The tile row's rows and the count of its seams.
    void place_tile_row(TileRowSlot& slot, uint32_t tile_row) const
    {
        slot.first_row = tile_row * m_grid.side;
        slot.last_row = std::min(slot.first_row + m_grid.side, m_view.size.height - 1);
        slot.top_seam = tile_row == m_first_tile_row;
        const uint32_t inner_rows = slot.last_row - slot.first_row - std::min(slot.last_row - slot.first_row, 1u);
        slot.seams = size_t{seam_rows(slot)} * m_view.size.width + size_t{inner_rows} * seams_across();
    }
    void add_seam_jobs(TileRowSlot& slot, uint32_t tile_row, std::vector<ThreadPool::Job>& jobs)
    {
        place_tile_row(slot, tile_row);
        const size_t chunks = (slot.seams + seam_chunk - 1) / seam_chunk;
        slot.next_seams = 0;
        slot.seams_left.reset(chunks);
        for (size_t chunk = 0; chunk < chunks; ++chunk)
            jobs.emplace_back([this, &slot](unsigned worker) { evaluate_seams(slot, worker); });
    }
    static uint32_t seam_rows(const TileRowSlot& slot)
    {
        return (slot.top_seam ? 1 : 0) + (slot.last_row != slot.first_row ? 1 : 0);
    }
    uint32_t seams_across() const { return m_grid.across + (m_view.size.width > 1 ? 1 : 0); }
    PicturePlace seam_place(const TileRowSlot& slot, size_t i) const
    {
        const uint32_t width = m_view.size.width;
        if (i < size_t{seam_rows(slot)} * width)
            return PicturePlace{static_cast<uint32_t>(i % width), i < width && slot.top_seam ? slot.first_row : slot.last_row};
        i -= size_t{seam_rows(slot)} * width;
        const auto across = static_cast<uint32_t>(i % seams_across());
        return PicturePlace{across < m_grid.across ? tile_first_column(across) : width - 1,
                            slot.first_row + 1 + static_cast<uint32_t>(i / seams_across())};
    }

    // Once each tile row's seams are in (this thread takes a hand in them), the row it shares
    // with the tile row above, then its tiles; when the last is done the encoding of its rows,
    // or, with no encoder, the tile row is done.
    // The render waits for its slowest tiles: those whose borders change colour most often
    // hold the most contours, so they go first, those of every tile row given at once.
    bool launch_tiles(uint32_t first_tile_row, uint32_t end_tile_row)
    {
        std::vector<ThreadPool::WeighedJob> jobs;
        for (uint32_t tile_row = first_tile_row; tile_row < end_tile_row; ++tile_row) {
            TileRowSlot& slot = slot_of(tile_row);
            while (evaluate_seams(slot, workers())) {
            }
            if (!slot.seams_left.wait(m_stop))
                return false;
            if (tile_row > m_first_tile_row) {
                const TileRowSlot& above = slot_of(tile_row - 1);
                const size_t shared = size_t{above.last_row - above.first_row} * m_view.size.width;
                std::copy_n(above.traced + shared, m_view.size.width, slot.traced);
                if (slot.counts != nullptr)
                    std::copy_n(above.counts + shared, m_view.size.width, slot.counts);
            }

            slot.finished.reset(m_encoder != nullptr ? pieces_of(slot) : 1);
            slot.pieces.resize(m_encoder != nullptr ? pieces_of(slot) : 0);
            slot.tiles_left = m_grid.across;
            for (uint32_t tile = 0; tile < m_grid.across; ++tile) {
                const uint32_t changes = border_changes(slot, tile);
                const uint64_t expected = expected_cost(slot, tile, changes);
                m_expected_known += expected;
                ++m_tiles_known;
                jobs.push_back(
                    {[this, &slot, tile, expected](unsigned worker) { plot_tile(slot, tile, worker, expected); },
                     changes});
            }
        }
        m_pool->submit(std::move(jobs));
        return true;
    }

    // What the tile is expected to cost, in a unit of its own (RenderProgress): a contour plot
    // traces a line for each colour change along the border (and a border of one colour still
    // has its fill); a complete scan evaluates the whole interior, its points inside at the
    // limit, as the share of the border inside foretells.
    uint64_t expected_cost(const TileRowSlot& slot, uint32_t tile, uint32_t changes) const
    {
        if (!m_method.scan)
            return uint64_t{changes} + 1;
        const uint32_t first_column = tile_first_column(tile);
        const uint32_t last_column = tile_last_column(tile);
        const uint32_t rows = slot.last_row - slot.first_row + 1;
        const auto inside = [&](uint32_t column, uint32_t row) {
            return slot.traced[size_t{row} * m_view.size.width + column] == 0;
        };
        uint64_t border = 0;
        uint64_t inside_border = 0;
        for (uint32_t column = first_column; column <= last_column; ++column, border += 2)
            inside_border += inside(column, 0) + inside(column, rows - 1);
        for (uint32_t row = 1; row + 1 < rows; ++row, border += 2)
            inside_border += inside(first_column, row) + inside(last_column, row);
        const uint64_t area = uint64_t{last_column - first_column + 1} * rows;
        return area * (border + inside_border * m_view.max_iter) / border;
    }

    // How often the colours change along the tile's border.
    uint32_t border_changes(const TileRowSlot& slot, uint32_t tile) const
    {
        const uint32_t first_column = tile_first_column(tile);
        const uint32_t last_column = tile_last_column(tile);
        const uint32_t rows = slot.last_row - slot.first_row + 1;
        const auto color = [&](uint32_t column, uint32_t row) {
            return slot.traced[size_t{row} * m_view.size.width + column];
        };
        uint32_t changes = 0;
        for (uint32_t column = first_column; column < last_column; ++column)
            changes += (color(column, 0) != color(column + 1, 0)) + (color(column, rows - 1) != color(column + 1, rows - 1));
        for (uint32_t row = 0; row + 1 < rows; ++row)
            changes += (color(first_column, row) != color(first_column, row + 1)) +
                       (color(last_column, row) != color(last_column, row + 1));
        return changes;
    }

    // Evaluates a chunk of the tile row's seams that no one has taken; false when none is left.
    bool evaluate_seams(TileRowSlot& slot, unsigned scratch)
    {
        const size_t first = slot.next_seams.fetch_add(seam_chunk);
        if (first >= slot.seams)
            return false;
        std::array<PicturePlace, seam_chunk> places;
        const size_t count = std::min(seam_chunk, slot.seams - first);
        for (size_t i = 0; i < count; ++i)
            places[i] = seam_place(slot, first + i);
        std::array<int16_t, seam_chunk> codes;
        std::array<uint32_t, seam_chunk> counts;
        FreeCounters& counters = m_scratch[scratch].counters;
        const FreeCounters before = counters;
        evaluate_places(*m_evaluator, std::span(places.data(), count), codes, counters,
                        slot.counts != nullptr ? std::span(counts.data(), count) : std::span<uint32_t>());
        const int16_t inside = m_evaluator->inside();
        for (size_t i = 0; i < count; ++i) {
            const size_t at = size_t{places[i].row - slot.first_row} * m_view.size.width + places[i].column;
            slot.traced[at] = shown_color(codes[i], inside);
            if (slot.counts != nullptr)
                slot.counts[at] = counts[i];
        }
        slot.seams_left.done();
        if (!m_evaluator->stopped())
            tell_progress([&](RenderProgress& progress) {
                progress.seam_points_done += count;
                progress.seam_cost_done += work_of(before, counters);
            });
        return true;
    }

    void plot_tile(TileRowSlot& slot, uint32_t tile, unsigned worker, uint64_t expected)
    {
        TileScratch& scratch = m_scratch[worker];
        const FreeCounters before = scratch.counters;
        const uint32_t first_column = tile_first_column(tile);
        const uint32_t tile_width = tile_last_column(tile) - first_column + 1;
        const uint32_t tile_height = slot.last_row - slot.first_row + 1;
        TileRaster& raster = scratch.raster;
        raster.set_up({tile_width, tile_height}, slot.counts != nullptr);
        const auto in_slot = [&](uint32_t column, uint32_t row) {
            return size_t{row} * m_view.size.width + first_column + column;
        };
        const auto color_at = [&](uint32_t column, uint32_t row) -> uint8_t& {
            return slot.traced[in_slot(column, row)];
        };
        const int16_t inside = m_evaluator->inside();
        for (uint32_t row = 0; row < tile_height; ++row) {
            const bool edge_row = row == 0 || row + 1 == tile_height;
            for (uint32_t column = 0; column < tile_width; column += edge_row || tile_width == 1 ? 1 : tile_width - 1) {
                const uint32_t pixel = raster.index(column, row);
                raster.set_code(pixel, color_at(column, row) == 0 ? inside : color_at(column, row));
                if (slot.counts != nullptr)
                    raster.set_count(pixel, slot.counts[in_slot(column, row)]);
            }
        }

        const PicturePlace origin{first_column, slot.first_row};
        if (m_method.scan)
            scan_tile(*m_evaluator, origin, scratch);
        else
            contour_plot_tile(*m_evaluator, origin, scratch);

        if (tile_width > 2) {
            for (uint32_t row = 1; row + 1 < tile_height; ++row) {
                raster.copy_colors(row, 1, tile_width - 2, inside, &color_at(1, row));
                if (slot.counts != nullptr)
                    raster.copy_counts(row, 1, tile_width - 2, slot.counts + in_slot(1, row));
            }
        }
        if (!m_evaluator->stopped()) {
            // The tile's own fill and copying count as a point's work.
            const uint64_t cost = work_of(before, scratch.counters) + point_cost;
            const size_t length = size_t{tile_height - 1} * m_view.size.width + tile_width;
            if (m_tiles != nullptr)
                m_tiles->tile_finished(FinishedTile{origin, {tile_width, tile_height},
                                                    std::span<const uint8_t>(slot.traced + first_column, length),
                                                    m_view.size.width});
            tell_progress([&](RenderProgress& progress) {
                progress.tile_cost_done += cost;
                progress.expected_done += expected;
            });
        }

        if (--slot.tiles_left != 0)
            return;
        if (m_encoder == nullptr) {
            slot.finished.done();
        } else {
            std::vector<ThreadPool::Job> pieces;
            for (uint32_t piece = 0; piece < pieces_of(slot); ++piece)
                pieces.emplace_back([this, &slot, piece](unsigned worker) { encode_piece(slot, piece, worker); });
            m_pool->submit_urgent(std::move(pieces));
        }
    }

    // Adds what is done to the render's progress and tells the listener, if there is one.
    template <typename Done>
    void tell_progress(Done done)
    {
        if (m_listener == nullptr)
            return;
        // Told under the lock, so that the listener hears the progress in its order.
        const std::scoped_lock lock(m_progress_mutex);
        done(m_progress);
        m_progress.expected_known = m_expected_known;
        m_progress.tiles_known = m_tiles_known;
        m_listener->progressed(m_progress);
    }

    // The rows this tile row adds to those asked for: all of its own, the last only in the
    // picture's last tile row.
    RowRange output_rows(const TileRowSlot& slot) const
    {
        const uint32_t end = slot.last_row + 1 == m_view.size.height ? m_view.size.height : slot.last_row;
        return RowRange{std::max(slot.first_row, m_rows.first), std::min(end, m_rows.end)};
    }

    // The tile row's rows that are asked for, in the grid's pieces.
    uint32_t pieces_of(const TileRowSlot& slot) const
    {
        const RowRange rows = output_rows(slot);
        return static_cast<uint32_t>(m_grid.piece_of_row(rows.end - 1) - m_grid.piece_of_row(rows.first)) + 1;
    }
    RowRange piece_of(const TileRowSlot& slot, uint32_t piece) const
    {
        const RowRange rows = output_rows(slot);
        const uint32_t in_tile_row = (rows.first - slot.first_row) / m_grid.piece_rows + piece;
        const uint32_t first = slot.first_row + in_tile_row * m_grid.piece_rows;
        return RowRange{std::max(first, rows.first), std::min(first + m_grid.piece_rows, rows.end)};
    }

    // The encoder may overwrite the colours it is given: a copy, in the worker's own buffer,
    // which is kept so that pieces of wide pictures are not mapped afresh each time.
    void encode_piece(TileRowSlot& slot, uint32_t piece, unsigned worker)
    {
        const RowRange rows = piece_of(slot, piece);
        std::vector<uint8_t>& colors = m_scratch[worker].piece_colors;
        colors.resize(size_t{rows.end - rows.first} * m_view.size.width);
        const size_t first = size_t{rows.first - slot.first_row} * m_view.size.width;
        std::copy_n(slot.traced + first, colors.size(), colors.begin());
        slot.pieces[piece] = m_encoder->encode(colors, m_view.size.width, rows.first, rows.end - rows.first);
        slot.finished.done();
    }

    // A stopped render's tile rows may all come to their end, the abandoned evaluations giving
    // meaningless codes: none is written once the flag is set.
    bool write_tile_row(uint32_t tile_row)
    {
        TileRowSlot& slot = slot_of(tile_row);
        if (!slot.finished.wait(m_stop) || m_stop.load())
            return false;
        for (uint32_t piece = 0; piece < slot.pieces.size(); ++piece) {
            const RowRange rows = piece_of(slot, piece);
            if (!m_encoder->write(slot.pieces[piece], rows.first, rows.end - rows.first))
                return false;
        }
        if (m_count_writer == nullptr)
            return true;
        const RowRange rows = output_rows(slot);
        const size_t first = size_t{rows.first - slot.first_row} * m_view.size.width;
        const size_t length = size_t{rows.end - rows.first} * m_view.size.width;
        return m_count_writer->write_counts(std::span<const uint32_t>(slot.counts + first, length), rows.first,
                                            rows.end - rows.first);
    }

    const TraceMethod& m_method;
    const FreeView& m_view;
    RowEncoder* m_encoder;
    TileListener* m_tiles;
    ProgressListener* m_listener;
    CountWriter* m_count_writer;
    std::atomic<bool>& m_stop;
    const FreeCoordinates m_coordinates;
    ColorTable m_colors;
    const TileGrid m_grid;
    const RowRange m_rows;
    const uint32_t m_first_tile_row;
    const uint32_t m_end_tile_row;
    std::vector<TileScratch> m_scratch;
    std::vector<TileRowSlot> m_slots;
    std::unique_ptr<uint8_t[]> m_traced;
    std::unique_ptr<uint32_t[]> m_counts;
    const FreeEvaluator* m_evaluator = nullptr;
    ThreadPool* m_pool = nullptr;
    std::atomic<uint64_t> m_expected_known{0};
    std::atomic<uint64_t> m_tiles_known{0};
    std::mutex m_progress_mutex;
    RenderProgress m_progress;
};

}  // namespace

double RenderProgress::share() const
{
    const auto real = [](uint64_t count) { return static_cast<double>(count); };
    const double seams = seam_points_done > 0 ? real(seam_cost_done) * real(seam_points) / real(seam_points_done) : 0;
    double tiles_whole = seams;
    if (tiles_known > 0) {
        // The guess counts as an eighth of the tiles left, finished at its cost.
        const double expected_all = real(expected_known) * real(tiles) / real(tiles_known);
        const double guessed = (expected_all - real(expected_done)) / 8;
        const double cost_per_expected =
            (real(tile_cost_done) + seams * guessed / expected_all) / (real(expected_done) + guessed);
        tiles_whole = cost_per_expected * expected_all;
    }
    const double done = real(seam_cost_done + tile_cost_done);
    const double whole = std::max(seams + tiles_whole, done);
    return whole > 0 ? done / whole : 0;
}

TileGrid::TileGrid(PixelSize size)
{
    const uint32_t width = size.width;
    const uint32_t height = size.height;
    // Smaller pictures get smaller tiles, so that every core has some to take.
    const auto count = [&](uint32_t s) {
        across = std::max(1u, (width - 1 + s - 1) / s);
        tile_rows = std::max(1u, (height - 1 + s - 1) / s);
    };
    count(side);
    while (side > 32 && uint64_t{across} * tile_rows < 64) {
        side /= 2;
        count(side);
    }
    // An eighth of a tile row at least: every piece's first and last rows may be shared with
    // neighbouring pieces (supersampling sums them), which takes memory by the width.
    piece_rows = std::max({1u, side / 8, piece_pixels / width});
}

FreeRenderResult render_free_view(const FreeView& view, const TraceMethod& method, const RenderOutlets& outlets,
                                  std::atomic<bool>& stop)
{
    FreeRender render(view, method, outlets, stop);
    return render.run();
}

}  // namespace korvane
