#include "strategies/free_render.hh"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "plots/free_coordinates.hh"
#include "strategies/thread_pool.hh"
#include "strategies/tile_plot.hh"

namespace korvane {

namespace {

// Bands in flight: at least enough that the pool has tiles to take while a band is written;
// more, up to the memory they may take, since a band waits for its slowest tile and bands
// after it are only started when it is written. The count follows from the width alone.
constexpr size_t fewest_bands_in_flight = 3;
constexpr size_t memory_for_bands = size_t{48} << 20;
// Small enough that a band's seams, and its encoding, are shared by many workers.
constexpr size_t seam_chunk = 1024;
constexpr size_t piece_pixels = 65536;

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

// One band of tiles on its way: the codes of its rows (the first shared with the band
// above), then their encoding in pieces of rows. Its codes are sized once and kept from band
// to band: a band's worth freed on a worker each time would stay with that worker's allocator
// arena, and the peak would grow with the threads and the height. Every code is written
// before it is read, so their memory is not cleared first, and is touched by the workers that
// fill it.
struct BandSlot {
    uint32_t first_row = 0;
    uint32_t last_row = 0;
    int8_t* codes = nullptr;
    size_t seams = 0;
    std::atomic<size_t> next_seams{0};  // the first of the seams no one has taken
    std::vector<EncodedRows> pieces;
    std::atomic<uint32_t> tiles_left{0};
    Countdown seams_left;
    Countdown finished;
};

class FreeRender {
public:
    FreeRender(const FreeRenderSettings& settings, RowSink& sink, std::atomic<bool>& stop)
        : m_settings(settings), m_view(settings.view), m_sink(sink), m_stop(stop), m_coordinates(m_view),
          m_grid(m_view.width, m_view.height), m_scratch(std::max(1u, settings.threads) + 1),
          m_bands_in_flight(bands_in_flight(m_view.width, m_grid)), m_slots(m_bands_in_flight)
    {
        build_color_table(m_colors, m_view.max_iter, settings.colors);
        // One block for every band's codes, so that it goes back to the system at once.
        const size_t band_codes = size_t{m_view.width} * (m_grid.side + 1);
        m_codes = std::make_unique_for_overwrite<int8_t[]>(band_codes * m_slots.size());
        for (size_t i = 0; i < m_slots.size(); ++i)
            m_slots[i].codes = m_codes.get() + i * band_codes;
    }

    FreeRenderResult run()
    {
        const FreeEvaluator evaluator(m_view, m_coordinates, m_colors, m_settings.cycle_check, m_stop);
        m_evaluator = &evaluator;
        ThreadPool pool(workers());  // joined before anything it uses goes
        m_pool = &pool;
        FreeRenderResult result;
        // Bands pass through the slots in order: their seams, then their tiles once the seams
        // are in, then their writing, which frees the slot for a band that many further on.
        uint32_t seamed = 0;
        uint32_t launched = 0;
        uint32_t written = 0;
        bool going = true;
        while (going && written < m_grid.bands) {
            if (seamed < m_grid.bands && seamed < written + m_bands_in_flight)
                start_seams(seamed++);
            else if (launched < seamed)
                going = launch_tiles(launched++);
            else
                going = write_band(written++);
        }
        if (!going) {
            m_stop = true;
            return result;
        }
        result.finished = true;
        result.tiles = uint64_t{m_grid.across} * m_grid.bands;
        for (const TileScratch& scratch : m_scratch)
            result.counters += scratch.counters;
        return result;
    }

private:
    // The pool's workers; the calling thread, which has the last scratch, helps with seams.
    unsigned workers() const { return static_cast<unsigned>(m_scratch.size() - 1); }
    static uint32_t bands_in_flight(uint32_t width, const TileGrid& grid)
    {
        // A band's codes, a byte each per pixel of its rows.
        const size_t band_bytes = size_t{width} * (grid.side + 1);
        return static_cast<uint32_t>(std::clamp(memory_for_bands / band_bytes, fewest_bands_in_flight, size_t{grid.bands}));
    }
    BandSlot& slot_of(uint32_t band) { return m_slots[band % m_bands_in_flight]; }
    uint32_t tile_first_column(uint32_t tile) const { return tile * m_grid.side; }
    uint32_t tile_last_column(uint32_t tile) const
    {
        return std::min(tile_first_column(tile) + m_grid.side, m_view.width - 1);
    }

    // The band's seams on the pool, urgently: its last row (and the picture's first), and the
    // rows between them where tiles meet, and at the picture's right edge.
    void start_seams(uint32_t band)
    {
        BandSlot& slot = slot_of(band);
        slot.first_row = band * m_grid.side;
        slot.last_row = std::min(slot.first_row + m_grid.side, m_view.height - 1);
        slot.seams = size_t{seam_rows(slot)} * m_view.width +
                     size_t{slot.last_row - slot.first_row - std::min(slot.last_row - slot.first_row, 1u)} *
                         seams_across();
        const size_t chunks = (slot.seams + seam_chunk - 1) / seam_chunk;
        slot.next_seams = 0;
        slot.seams_left.reset(chunks);
        for (size_t chunk = 0; chunk < chunks; ++chunk)
            m_pool->submit_urgent([this, &slot](unsigned worker) { evaluate_seams(slot, worker); });
    }
    static uint32_t seam_rows(const BandSlot& slot)
    {
        return (slot.first_row == 0 ? 1 : 0) + (slot.last_row != slot.first_row ? 1 : 0);
    }
    uint32_t seams_across() const { return m_grid.across + (m_view.width > 1 ? 1 : 0); }
    PicturePlace seam_place(const BandSlot& slot, size_t i) const
    {
        const uint32_t width = m_view.width;
        if (i < size_t{seam_rows(slot)} * width)
            return PicturePlace{static_cast<uint32_t>(i % width),
                                i < width && slot.first_row == 0 ? 0 : slot.last_row};
        i -= size_t{seam_rows(slot)} * width;
        const auto across = static_cast<uint32_t>(i % seams_across());
        return PicturePlace{across < m_grid.across ? tile_first_column(across) : width - 1,
                            slot.first_row + 1 + static_cast<uint32_t>(i / seams_across())};
    }

    // Once the band's seams are in (this thread takes a hand in them), the row it shares with
    // the band above, then its tiles; when the last is done the encoding of its rows.
    bool launch_tiles(uint32_t band)
    {
        BandSlot& slot = slot_of(band);
        while (evaluate_seams(slot, workers())) {
        }
        if (!slot.seams_left.wait(m_stop))
            return false;
        if (band > 0) {
            const BandSlot& above = slot_of(band - 1);
            const size_t shared = size_t{above.last_row - above.first_row} * m_view.width;
            std::copy_n(above.codes + shared, m_view.width, slot.codes);
        }

        slot.finished.reset(pieces_of(slot));
        slot.pieces.resize(pieces_of(slot));
        slot.tiles_left = m_grid.across;
        // The render waits for its slowest tiles: those whose borders change code most often
        // hold the most contours, so they go first.
        for (uint32_t tile = 0; tile < m_grid.across; ++tile)
            m_pool->submit([this, &slot, tile](unsigned worker) { plot_tile(slot, tile, worker); },
                           border_changes(slot, tile));
        return true;
    }

    // How often the codes change along the tile's border.
    uint32_t border_changes(const BandSlot& slot, uint32_t tile) const
    {
        const uint32_t first_column = tile_first_column(tile);
        const uint32_t last_column = tile_last_column(tile);
        const uint32_t rows = slot.last_row - slot.first_row + 1;
        const auto code = [&](uint32_t column, uint32_t row) { return slot.codes[size_t{row} * m_view.width + column]; };
        uint32_t changes = 0;
        for (uint32_t column = first_column; column < last_column; ++column)
            changes += (code(column, 0) != code(column + 1, 0)) + (code(column, rows - 1) != code(column + 1, rows - 1));
        for (uint32_t row = 0; row + 1 < rows; ++row)
            changes += (code(first_column, row) != code(first_column, row + 1)) +
                       (code(last_column, row) != code(last_column, row + 1));
        return changes;
    }

    // Evaluates a chunk of the band's seams that no one has taken; false when none is left.
    bool evaluate_seams(BandSlot& slot, unsigned scratch)
    {
        const size_t first = slot.next_seams.fetch_add(seam_chunk);
        if (first >= slot.seams)
            return false;
        std::array<PicturePlace, seam_chunk> places;
        const size_t count = std::min(seam_chunk, slot.seams - first);
        for (size_t i = 0; i < count; ++i)
            places[i] = seam_place(slot, first + i);
        std::array<int8_t, seam_chunk> codes;
        evaluate_places(*m_evaluator, std::span(places.data(), count), codes, m_scratch[scratch].counters);
        for (size_t i = 0; i < count; ++i)
            slot.codes[size_t{places[i].row - slot.first_row} * m_view.width + places[i].column] = codes[i];
        slot.seams_left.done();
        return true;
    }

    void plot_tile(BandSlot& slot, uint32_t tile, unsigned worker)
    {
        TileScratch& scratch = m_scratch[worker];
        const uint32_t first_column = tile_first_column(tile);
        const uint32_t tile_width = tile_last_column(tile) - first_column + 1;
        const uint32_t tile_height = slot.last_row - slot.first_row + 1;
        TileRaster& raster = scratch.raster;
        raster.set_up(tile_width, tile_height);
        const auto band_code = [&](uint32_t column, uint32_t row) -> int8_t& {
            return slot.codes[size_t{row} * m_view.width + first_column + column];
        };
        for (uint32_t row = 0; row < tile_height; ++row) {
            const bool edge_row = row == 0 || row + 1 == tile_height;
            for (uint32_t column = 0; column < tile_width; column += edge_row || tile_width == 1 ? 1 : tile_width - 1)
                raster.set_code(raster.index(column, row), band_code(column, row));
        }

        const PicturePlace origin{first_column, slot.first_row};
        if (m_settings.scan)
            scan_tile(*m_evaluator, origin, scratch);
        else
            contour_plot_tile(*m_evaluator, origin, scratch);

        if (tile_width > 2)
            for (uint32_t row = 1; row + 1 < tile_height; ++row)
                raster.copy_row(row, 1, tile_width - 2, &band_code(1, row));

        if (--slot.tiles_left == 0) {
            for (uint32_t piece = 0; piece < pieces_of(slot); ++piece)
                m_pool->submit_urgent([this, &slot, piece](unsigned /*worker*/) { encode_piece(slot, piece); });
        }
    }

    // The rows this band adds to the picture: all of its own, the first only in the first band.
    static uint32_t first_output_row(const BandSlot& slot) { return slot.first_row == 0 ? 0 : slot.first_row + 1; }
    static uint32_t output_rows(const BandSlot& slot) { return slot.last_row + 1 - first_output_row(slot); }
    // A band is encoded in pieces of rows: as many rows as make about piece_pixels.
    uint32_t piece_rows() const { return static_cast<uint32_t>(std::max<size_t>(1, piece_pixels / m_view.width)); }
    uint32_t pieces_of(const BandSlot& slot) const { return (output_rows(slot) + piece_rows() - 1) / piece_rows(); }

    void encode_piece(BandSlot& slot, uint32_t piece)
    {
        const uint32_t row_in_output = piece * piece_rows();
        const uint32_t first = first_output_row(slot) + row_in_output;
        const uint32_t rows = std::min(piece_rows(), output_rows(slot) - row_in_output);
        std::vector<uint8_t> colors(size_t{rows} * m_view.width);
        const int8_t* codes = slot.codes + size_t{first - slot.first_row} * m_view.width;
        std::transform(codes, codes + colors.size(), colors.begin(), [](int8_t code) { return shown_color(code); });
        slot.pieces[piece] = m_sink.encode(colors, m_view.width, first, rows);
        slot.finished.done();
    }

    bool write_band(uint32_t band)
    {
        BandSlot& slot = slot_of(band);
        if (!slot.finished.wait(m_stop))
            return false;
        for (uint32_t piece = 0; piece < pieces_of(slot); ++piece) {
            const uint32_t first = first_output_row(slot) + piece * piece_rows();
            if (!m_sink.write(slot.pieces[piece], first, std::min(piece_rows(), slot.last_row + 1 - first)))
                return false;
        }
        return true;
    }

    const FreeRenderSettings& m_settings;
    const FreeView& m_view;
    RowSink& m_sink;
    std::atomic<bool>& m_stop;
    const FreeCoordinates m_coordinates;
    ColorTable m_colors;
    const TileGrid m_grid;
    std::vector<TileScratch> m_scratch;
    const uint32_t m_bands_in_flight;
    std::vector<BandSlot> m_slots;
    std::unique_ptr<int8_t[]> m_codes;
    const FreeEvaluator* m_evaluator = nullptr;
    ThreadPool* m_pool = nullptr;
};

}  // namespace

TileGrid::TileGrid(uint32_t width, uint32_t height)
{
    // Smaller pictures get smaller tiles, so that every core has some to take.
    const auto count = [&](uint32_t s) {
        across = std::max(1u, (width - 1 + s - 1) / s);
        bands = std::max(1u, (height - 1 + s - 1) / s);
    };
    count(side);
    while (side > 32 && uint64_t{across} * bands < 64) {
        side /= 2;
        count(side);
    }
}

FreeRenderResult render_free_view(const FreeRenderSettings& settings, RowSink& sink, std::atomic<bool>& stop)
{
    FreeRender render(settings, sink, stop);
    return render.run();
}

}  // namespace korvane
