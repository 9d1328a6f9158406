#include "strategies/free_render.hh"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "plots/free_coordinates.hh"
#include "strategies/thread_pool.hh"
#include "strategies/tile_plot.hh"

namespace korvane {

namespace {

// Enough bands in flight that the pool has tiles to take while a band is written: three, and
// up to eight where their rows take little room, so that a small picture's tiles are all
// there to take at once. Seams in chunks small enough to spread over the pool.
constexpr size_t fewest_bands_in_flight = 3;
constexpr size_t most_bands_in_flight = 8;
constexpr size_t room_for_bands = size_t{32} << 20;
constexpr size_t seam_chunk = 512;

size_t bands_in_flight(uint32_t width, uint32_t side)
{
    const size_t band_bytes = size_t{width} * (side + 1) * 2;  // its codes and its colours
    return std::clamp(room_for_bands / band_bytes, fewest_bands_in_flight, most_bands_in_flight);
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

// One band of tiles on its way: the colours of its rows as traced (the first shared with the
// band above), then a copy of them for the sink, then their encoding. Its seams are all
// evaluated, so where a tile takes its border from them black is inside; a code's byte
// would not do, with 255 bands and inside above them. Its buffers are sized once and kept
// from band to band: a band's worth freed on a worker each time would stay with that
// worker's allocator arena, and the peak would grow with the threads and the height.
struct BandSlot {
    uint32_t first_row = 0;
    uint32_t last_row = 0;
    std::vector<uint8_t> traced;
    std::vector<uint8_t> colors;
    std::vector<PicturePlace> seams;
    EncodedRows encoded;
    std::atomic<uint32_t> tiles_left{0};
    Countdown seams_left;
    Countdown finished;
};

class FreeRender {
public:
    FreeRender(const FreeRenderSettings& settings, RowSink& sink, std::atomic<bool>& stop)
        : m_settings(settings), m_view(settings.view), m_sink(sink), m_stop(stop), m_coordinates(m_view),
          m_grid(m_view.width, m_view.height), m_rows(settings.rows.value_or(RowRange{0, m_view.height})),
          m_first_band(m_grid.band_of_row(m_rows.first)), m_end_band(m_grid.band_of_row(m_rows.end - 1) + 1),
          m_scratch(std::max(1u, settings.threads)), m_slots(bands_in_flight(m_view.width, m_grid.side))
    {
        build_color_table(m_colors, m_view.max_iter, settings.colors, settings.bands);
        for (BandSlot& slot : m_slots) {
            slot.traced.resize(size_t{m_view.width} * (m_grid.side + 1));
            slot.colors.reserve(slot.traced.size());  // touched only as far as the bands need
        }
    }

    FreeRenderResult run()
    {
        const FreeEvaluator evaluator(m_view, m_coordinates, m_colors, m_settings.cycle_check, m_stop);
        m_evaluator = &evaluator;
        ThreadPool pool(static_cast<unsigned>(m_scratch.size()));  // joined before anything it uses goes
        m_pool = &pool;
        FreeRenderResult result;
        bool written = true;
        const auto in_flight = static_cast<uint32_t>(m_slots.size());
        // The seams of every band there is room for come first, while the pool has nothing
        // else to do, so that no band's tiles wait for its seams behind the tiles above.
        for (uint32_t band = m_first_band; band < std::min(m_first_band + in_flight, m_end_band) && written; ++band)
            written = open_band(band);
        for (uint32_t band = m_first_band; band < m_end_band && written; ++band) {
            if (band >= m_first_band + in_flight)
                written = write_band(band - in_flight) && open_band(band);
            if (written)
                written = queue_tiles(band);
        }
        for (uint32_t band = m_end_band - std::min(m_end_band - m_first_band, in_flight); band < m_end_band && written;
             ++band)
            written = write_band(band);
        if (!written) {
            m_stop = true;
            return result;
        }
        result.finished = true;
        result.tiles = uint64_t{m_grid.across} * (m_end_band - m_first_band);
        for (const TileScratch& scratch : m_scratch)
            result.counters += scratch.counters;
        return result;
    }

private:
    BandSlot& slot_of(uint32_t band) { return m_slots[band % m_slots.size()]; }
    uint32_t tile_first_column(uint32_t tile) const { return tile * m_grid.side; }
    uint32_t tile_last_column(uint32_t tile) const
    {
        return std::min(tile_first_column(tile) + m_grid.side, m_view.width - 1);
    }

    // The band's seams on the pool, urgently, once the band above has its own: its last row
    // is this band's first.
    bool open_band(uint32_t band)
    {
        BandSlot& slot = slot_of(band);
        slot.first_row = band * m_grid.side;
        slot.last_row = std::min(slot.first_row + m_grid.side, m_view.height - 1);
        const uint32_t width = m_view.width;
        if (band > m_first_band) {
            BandSlot& above = slot_of(band - 1);
            if (!above.seams_left.wait(m_stop))
                return false;
            const size_t shared = size_t{above.last_row - above.first_row} * width;
            std::copy_n(above.traced.begin() + static_cast<ptrdiff_t>(shared), width, slot.traced.begin());
        }

        slot.seams.clear();
        const auto seam_row = [&](uint32_t row) {
            for (uint32_t column = 0; column < width; ++column)
                slot.seams.push_back(PicturePlace{column, row});
        };
        if (band == m_first_band)
            seam_row(slot.first_row);
        if (slot.last_row != slot.first_row)
            seam_row(slot.last_row);
        for (uint32_t row = slot.first_row + 1; row < slot.last_row; ++row) {
            for (uint32_t tile = 0; tile < m_grid.across; ++tile)
                slot.seams.push_back(PicturePlace{tile_first_column(tile), row});
            if (width > 1)
                slot.seams.push_back(PicturePlace{width - 1, row});
        }

        const size_t chunks = (slot.seams.size() + seam_chunk - 1) / seam_chunk;
        slot.seams_left.reset(chunks);
        for (size_t chunk = 0; chunk < chunks; ++chunk)
            m_pool->submit([this, &slot, chunk](unsigned worker) { evaluate_seams(slot, chunk, worker); }, true);
        return true;
    }

    // Once the band's seams are in, its tiles; when the last is done, the encoding of its rows.
    bool queue_tiles(uint32_t band)
    {
        BandSlot& slot = slot_of(band);
        if (!slot.seams_left.wait(m_stop))
            return false;
        slot.finished.reset(1);
        slot.tiles_left = m_grid.across;
        for (uint32_t tile = 0; tile < m_grid.across; ++tile)
            m_pool->submit([this, &slot, tile](unsigned worker) { plot_tile(slot, tile, worker); });
        return true;
    }

    void evaluate_seams(BandSlot& slot, size_t chunk, unsigned worker)
    {
        const size_t first = chunk * seam_chunk;
        const std::span<const PicturePlace> places =
            std::span(slot.seams).subspan(first, std::min(seam_chunk, slot.seams.size() - first));
        std::array<int16_t, seam_chunk> codes;
        evaluate_places(*m_evaluator, places, codes, m_scratch[worker].counters);
        const int16_t inside = m_evaluator->inside();
        for (size_t i = 0; i < places.size(); ++i)
            slot.traced[size_t{places[i].row - slot.first_row} * m_view.width + places[i].column] =
                shown_color(codes[i], inside);
        slot.seams_left.done();
    }

    void plot_tile(BandSlot& slot, uint32_t tile, unsigned worker)
    {
        TileScratch& scratch = m_scratch[worker];
        const uint32_t first_column = tile_first_column(tile);
        const uint32_t tile_width = tile_last_column(tile) - first_column + 1;
        const uint32_t tile_height = slot.last_row - slot.first_row + 1;
        TileRaster& raster = scratch.raster;
        raster.set_up(tile_width, tile_height);
        const auto band_color = [&](uint32_t column, uint32_t row) -> uint8_t& {
            return slot.traced[size_t{row} * m_view.width + first_column + column];
        };
        const int16_t inside = m_evaluator->inside();
        for (uint32_t row = 0; row < tile_height; ++row) {
            const bool edge_row = row == 0 || row + 1 == tile_height;
            for (uint32_t column = 0; column < tile_width; column += edge_row || tile_width == 1 ? 1 : tile_width - 1)
                raster.set_code(raster.index(column, row), band_color(column, row) == 0 ? inside : band_color(column, row));
        }

        const PicturePlace origin{first_column, slot.first_row};
        if (m_settings.scan)
            scan_tile(*m_evaluator, origin, scratch);
        else
            contour_plot_tile(*m_evaluator, origin, scratch);

        if (tile_width > 2)
            for (uint32_t row = 1; row + 1 < tile_height; ++row)
                raster.copy_colors(row, 1, tile_width - 2, inside, &band_color(1, row));
        if (!m_evaluator->stopped()) {
            const size_t first = size_t{first_column};
            const size_t length = size_t{tile_height - 1} * m_view.width + tile_width;
            m_sink.tile_finished(FinishedTile{origin, tile_width, tile_height,
                                              std::span<const uint8_t>(slot.traced).subspan(first, length),
                                              m_view.width});
        }

        if (--slot.tiles_left == 0)
            encode_band(slot);
    }

    // The rows this band adds to those asked for: all of its own, the last only in the
    // picture's last band.
    RowRange output_rows(const BandSlot& slot) const
    {
        const uint32_t end = slot.last_row + 1 == m_view.height ? m_view.height : slot.last_row;
        return RowRange{std::max(slot.first_row, m_rows.first), std::min(end, m_rows.end)};
    }

    void encode_band(BandSlot& slot)
    {
        const uint32_t first = output_rows(slot).first;
        const uint32_t rows = output_rows(slot).end - first;
        slot.colors.resize(size_t{rows} * m_view.width);
        const std::span<uint8_t> colors(slot.colors);
        std::copy_n(slot.traced.begin() + static_cast<ptrdiff_t>(size_t{first - slot.first_row} * m_view.width),
                    colors.size(), colors.begin());
        slot.encoded = m_sink.encode(colors, m_view.width, first, rows);
        slot.finished.done();
    }

    bool write_band(uint32_t band)
    {
        BandSlot& slot = slot_of(band);
        if (!slot.finished.wait(m_stop))
            return false;
        const RowRange rows = output_rows(slot);
        return m_sink.write(slot.encoded, rows.first, rows.end - rows.first);
    }

    const FreeRenderSettings& m_settings;
    const FreeView& m_view;
    RowSink& m_sink;
    std::atomic<bool>& m_stop;
    const FreeCoordinates m_coordinates;
    ColorTable m_colors;
    const TileGrid m_grid;
    const RowRange m_rows;
    const uint32_t m_first_band;
    const uint32_t m_end_band;
    std::vector<TileScratch> m_scratch;
    std::vector<BandSlot> m_slots;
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
