#include "strategies/free_render.hh"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

#include "free_tile_fixture.hh"

namespace korvane {
namespace {

using testing::free_view_of_preset;

// Keeps the picture; the rows must arrive in order, each once.
class PictureEncoder final : public RowEncoder {
public:
    explicit PictureEncoder(uint32_t first_row = 0) : next_row(first_row) {}

    EncodedRows encode(std::span<uint8_t> colors, uint32_t /*width*/, uint32_t /*first_row*/,
                       uint32_t /*rows*/) const override
    {
        return EncodedRows{{colors.begin(), colors.end()}};
    }
    bool write(EncodedRows& encoded, uint32_t first_row, uint32_t rows) override
    {
        EXPECT_EQ(first_row, next_row);
        next_row = first_row + rows;
        picture.insert(picture.end(), encoded.bytes.begin(), encoded.bytes.end());
        return true;
    }

    std::vector<uint8_t> picture;
    uint32_t next_row = 0;
};

// Keeps the counts; their rows must come after the picture's, in order, each once.
class KeptCounts final : public CountWriter {
public:
    KeptCounts(const PictureEncoder& encoder, uint32_t first_row) : m_encoder(encoder), next_row(first_row) {}

    bool write_counts(std::span<const uint32_t> written, uint32_t first_row, uint32_t rows) override
    {
        EXPECT_EQ(first_row, next_row);
        EXPECT_GE(m_encoder.next_row, first_row + rows);
        next_row = first_row + rows;
        counts.insert(counts.end(), written.begin(), written.end());
        return true;
    }

    std::vector<uint32_t> counts;

private:
    const PictureEncoder& m_encoder;
    uint32_t next_row;
};

struct Rendered {
    std::vector<uint8_t> picture;
    FreeRenderResult result;
    std::vector<uint32_t> counts;  // when asked for
};

Rendered render(const FreeView& view, bool scan, unsigned threads, std::optional<RowRange> rows = std::nullopt,
                uint16_t bands = classic_bands, ColorScheme colors = ColorScheme::cyclic, bool counts = false)
{
    const RowRange expected = rows.value_or(RowRange{0, view.size.height});
    PictureEncoder encoder(expected.first);
    KeptCounts kept(encoder, expected.first);
    std::atomic<bool> stop{false};
    FreeView coloured = view;
    coloured.colors.scheme = colors;
    coloured.colors.bands = bands;
    const FreeRenderResult result = render_free_view(coloured, TraceMethod{scan, false, threads, rows},
                                                     {.encoder = &encoder, .counts = counts ? &kept : nullptr}, stop);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(encoder.next_row, expected.end);
    EXPECT_EQ(encoder.picture.size(), size_t{view.size.width} * (expected.end - expected.first));
    EXPECT_EQ(kept.counts.size(), counts ? encoder.picture.size() : 0);
    return Rendered{encoder.picture, result, kept.counts};
}

void expect_same(const Rendered& a, const Rendered& b)
{
    EXPECT_EQ(a.picture, b.picture);
    EXPECT_EQ(a.result.counters.points_calculated, b.result.counters.points_calculated);
    EXPECT_EQ(a.result.counters.points_at_max_iter, b.result.counters.points_at_max_iter);
    EXPECT_EQ(a.result.counters.iterations, b.result.counters.iterations);
    EXPECT_EQ(a.result.tiles, b.result.tiles);
}

TEST(FreeRender, ThePictureAndEveryCountAreTheSameForAnyNumberOfThreads)
{
    for (const FreeView& view : {free_view_of_preset(0, 1000, 700), free_view_of_preset(22, 301, 999)}) {
        for (bool scan : {false, true}) {
            const Rendered one = render(view, scan, 1);
            for (unsigned threads : {2u, 7u})
                expect_same(one, render(view, scan, threads));
        }
    }
}

// The tiled scan evaluates every pixel once, seams too, and gives the classic scan's picture.
TEST(FreeRender, TheTiledScanOfAPresetsWindowIsTheClassicScan)
{
    const FreeView view = free_view_of_preset(0);
    const Rendered tiled = render(view, true, 4);
    const testing::OneTile whole = testing::one_tile(view, true);
    EXPECT_EQ(tiled.picture, whole.colors);
    EXPECT_EQ(tiled.result.counters.points_calculated, 640u * 480u);
    EXPECT_EQ(tiled.result.counters.iterations, whole.counters.iterations);
    EXPECT_GT(tiled.result.tiles, 1u);
}

// Tiles trace and fill on their own; where they miss a detail the scan has, few pixels differ.
TEST(FreeRender, TiledContourPlotsDifferFromTheScanInFewPixels)
{
    struct Case {
        const char* what;
        FreeView view;
        double most_differing;  // share of the pixels
        uint16_t bands = classic_bands;
        ColorScheme colors = ColorScheme::cyclic;
    };
    const Case cases[] = {
        {"plot 0 at 1280x960", free_view_of_preset(0, 1280, 960), 1e-4},
        {"plot 12, filaments", free_view_of_preset(12, 800, 600), 1e-4},
        {"seahorse valley", FreeView{window_around({-0.75L, 0.1L}, 0.05L, {900, 700}), 900, 700, 1024}, 1e-3},
        {"Julia of -0.8+0.156i", FreeView{FreeWindow{-1.6L, 1.6L, -0.9L, 0.9L}, 960, 540, 512, PlanePoint{-0.8L, 0.156L}},
         1e-4},
        // The borders between neighbouring counts are there at any number of bands; in two,
        // counts two apart share a colour, and a few of their borders go unseen.
        {"plot 0 in 2 bands", free_view_of_preset(0, 1280, 960), 1e-3, 2},
        {"plot 0 in 64 bands", free_view_of_preset(0, 1280, 960), 1e-4, 64},
        {"seahorse valley in 255 bands", FreeView{window_around({-0.75L, 0.1L}, 0.05L, {900, 700}), 900, 700, 1024},
         1e-3, 255},
        {"plot 0 in 40 logged bands", free_view_of_preset(0, 1280, 960), 1e-4, 40, ColorScheme::logged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rendered contour = render(c.view, false, 8, std::nullopt, c.bands, c.colors);
        const Rendered scan = render(c.view, true, 8, std::nullopt, c.bands, c.colors);
        size_t differing = 0;
        for (size_t i = 0; i < scan.picture.size(); ++i)
            differing += contour.picture[i] != scan.picture[i];
        EXPECT_LE(static_cast<double>(differing), c.most_differing * static_cast<double>(scan.picture.size()));
        EXPECT_LT(contour.result.counters.points_calculated, scan.result.counters.points_calculated);
    }
}

// Below 255 a count is its colour less one in 255 bands; any other number of bands takes
// the counts round themselves, inside staying black.
TEST(FreeRender, BandsTakeTheCountsRoundThem)
{
    FreeView view = free_view_of_preset(0, 320, 240);
    view.max_iter = 250;
    const Rendered counts = render(view, true, 4, std::nullopt, 255);
    for (const uint16_t bands : {2, 15, 64, 254}) {
        SCOPED_TRACE(::testing::Message() << bands << " bands");
        const Rendered banded = render(view, true, 4, std::nullopt, bands);
        for (size_t i = 0; i < counts.picture.size(); ++i) {
            const uint8_t count_color = counts.picture[i];
            ASSERT_EQ(banded.picture[i], count_color == 0 ? 0 : (count_color - 1) % bands + 1) << "pixel " << i;
        }
    }
}

// Some rows alone are exactly those rows of the whole picture: the same tiles, traced from
// the same borders. At 1000x700 the tiles are 64 pixels: the first tile row gives rows
// 0..63, the next 64..127, and so on, the last 640..699.
TEST(FreeRender, SomeRowsAloneAreThoseRowsOfTheWholePicture)
{
    const FreeView view = free_view_of_preset(12, 1000, 700);
    const TileGrid grid(view.size);
    ASSERT_EQ(grid.side, 64u);
    const Rendered whole = render(view, false, 3);
    struct Case {
        RowRange rows;
        uint32_t tile_rows;  // rendered
    };
    for (const Case& c : {Case{{0, 700}, 11}, Case{{0, 1}, 1}, Case{{699, 700}, 1}, Case{{63, 64}, 1},
                          Case{{64, 65}, 1}, Case{{0, 64}, 1}, Case{{64, 128}, 1}, Case{{63, 65}, 2},
                          Case{{639, 700}, 2}, Case{{100, 400}, 6}, Case{{1, 699}, 11}}) {
        SCOPED_TRACE(::testing::Message() << "rows " << c.rows.first << ":" << c.rows.end);
        const Rendered some = render(view, false, 3, c.rows);
        const auto from = static_cast<ptrdiff_t>(size_t{c.rows.first} * view.size.width);
        const auto to = static_cast<ptrdiff_t>(size_t{c.rows.end} * view.size.width);
        EXPECT_TRUE(std::equal(some.picture.begin(), some.picture.end(), whole.picture.begin() + from,
                               whole.picture.begin() + to));
        EXPECT_EQ(some.result.tiles, uint64_t{grid.across} * c.tile_rows);
        // Rows from every tile row take the whole picture's work.
        if (c.tile_rows == grid.tile_rows) {
            EXPECT_EQ(some.result.counters.points_calculated, whole.result.counters.points_calculated);
            EXPECT_EQ(some.result.counters.iterations, whole.result.counters.iterations);
        }
    }
}

// The counts: the same on any number of threads, beside the same picture and work as without
// them, and coloured again they are the picture, on the contour plot and the scan, in bands of
// one count and of many. The scan's are the plain loop's; of the contour plot, a seam's too,
// and any pixel's is its own, its left neighbour's (it was filled from there) or inside.
TEST(FreeRender, CountsAreTheSameOnAnyThreadsAndColourAgainIntoThePicture)
{
    struct Case {
        const char* what;
        FreeView view;
        uint16_t bands;
        ColorScheme colors;
    };
    const Case cases[] = {
        {"plot 0 in 40 logged bands", free_view_of_preset(0, 1000, 700), 40, ColorScheme::logged},
        {"plot 22 in 2 bands", free_view_of_preset(22, 301, 999), 2, ColorScheme::cyclic},
        {"seahorse valley", FreeView{window_around({-0.75L, 0.1L}, 0.05L, {900, 700}), 900, 700, 1024}, 15,
         ColorScheme::cyclic},
    };
    for (const Case& c : cases) {
        ColorTable colors;
        build_color_table(colors, c.view.max_iter, c.colors, c.bands);
        const FreeCoordinates coordinates(c.view);
        const uint32_t side = TileGrid(c.view.size).side;
        for (bool scan : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.what << (scan ? ", scan" : ", contour"));
            const Rendered plain = render(c.view, scan, 1, std::nullopt, c.bands, c.colors);
            const Rendered one = render(c.view, scan, 1, std::nullopt, c.bands, c.colors, true);
            expect_same(plain, one);
            const Rendered seven = render(c.view, scan, 7, std::nullopt, c.bands, c.colors, true);
            EXPECT_EQ(seven.counts, one.counts);
            const uint32_t width = c.view.size.width;
            for (size_t i = 0; i < one.counts.size(); ++i) {
                const uint32_t count = one.counts[i];
                ASSERT_EQ(count == counted_inside ? 0 : colors.color_of(count), one.picture[i]) << "pixel " << i;
                if (i % 29 != 0)
                    continue;
                const auto column = static_cast<uint32_t>(i % width);
                const auto row = static_cast<uint32_t>(i / width);
                const PlanePoint point = coordinates.at(column, row);
                const uint32_t own = escape_count(point.re, point.im, c.view.max_iter);
                const uint32_t kept = own > c.view.max_iter ? counted_inside : own;
                const bool seam = row % side == 0 || column % side == 0 || row + 1 == c.view.size.height ||
                                  column + 1 == width;
                if (scan || seam)
                    ASSERT_EQ(count, kept) << column << "," << row;
                else
                    ASSERT_TRUE(count == kept || count == one.counts[i - 1] || count == counted_inside)
                        << column << "," << row << ": " << count << ", its own " << kept;
            }
        }
    }
}

// A strip's counts are the whole picture's of its rows, as its pixels are.
TEST(FreeRender, AStripsCountsAreThoseOfItsRowsInTheWholePicture)
{
    const FreeView view = free_view_of_preset(12, 1000, 700);
    const Rendered whole = render(view, false, 3, std::nullopt, 64, ColorScheme::cyclic, true);
    for (const RowRange rows : {RowRange{0, 64}, RowRange{63, 65}, RowRange{100, 400}, RowRange{699, 700}}) {
        SCOPED_TRACE(::testing::Message() << "rows " << rows.first << ":" << rows.end);
        const Rendered strip = render(view, false, 3, rows, 64, ColorScheme::cyclic, true);
        const auto from = static_cast<ptrdiff_t>(size_t{rows.first} * view.size.width);
        const auto to = static_cast<ptrdiff_t>(size_t{rows.end} * view.size.width);
        EXPECT_TRUE(std::equal(strip.counts.begin(), strip.counts.end(), whole.counts.begin() + from,
                               whole.counts.begin() + to));
    }
}

// A count writer that fails ends the render, as a failed encoder does.
TEST(FreeRender, AFailedWriteOfTheCountsEndsTheRender)
{
    class FailingCounts final : public CountWriter {
    public:
        bool write_counts(std::span<const uint32_t> /*counts*/, uint32_t /*first_row*/, uint32_t /*rows*/) override
        {
            ++writes;
            return false;
        }
        int writes = 0;
    };
    PictureEncoder encoder;
    FailingCounts counts;
    std::atomic<bool> stop{false};
    const FreeRenderResult result = render_free_view(free_view_of_preset(0, 640, 480), TraceMethod{false, false, 3},
                                                     {.encoder = &encoder, .counts = &counts}, stop);
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(counts.writes, 1);
}

TEST(FreeRender, TinySizesAreAllBorder)
{
    for (const auto& [width, height] : {std::pair{1u, 1u}, {2u, 2u}, {3u, 7u}, {7u, 3u}, {1u, 40u}, {40u, 1u}}) {
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        const FreeView view{FreeWindow{-2, 1, -1.2L, 1.2L}, width, height, 64};
        const Rendered contour = render(view, false, 3);
        const Rendered scan = render(view, true, 3);
        expect_same(contour, scan);
        EXPECT_EQ(contour.result.counters.points_calculated, uint64_t{width} * height);
    }
    // A single pixel lies at the window's middle: -0.5 is inside.
    EXPECT_EQ(render(FreeView{FreeWindow{-2, 1, -1, 1}, 1, 1, 64}, false, 1).result.counters.points_at_max_iter, 1u);
}

// The widest and tallest pictures need room for one tile row of the width, never the area.
TEST(FreeRender, TheWidestAndTallestSizesRenderFarOutsideTheSet)
{
    for (const auto& [width, height] : {std::pair{65535u, 3u}, {3u, 65535u}}) {
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        const Rendered contour = render(FreeView{FreeWindow{10, 11, 10, 11}, width, height, 16}, false, 4);
        EXPECT_TRUE(std::all_of(contour.picture.begin(), contour.picture.end(), [](uint8_t c) { return c == 1; }));
    }
}

TEST(FreeRender, JuliaSets)
{
    // c = 0: the unit disc is inside, all else escapes.
    const FreeView disc{FreeWindow{-2, 2, -2, 2}, 201, 201, 256, PlanePoint{0, 0}};
    const Rendered rendered = render(disc, true, 4);
    const FreeCoordinates coordinates(disc);
    for (uint32_t row = 0; row < disc.size.height; ++row) {
        for (uint32_t column = 0; column < disc.size.width; ++column) {
            const long double radius = std::hypot(coordinates.x.at(column), coordinates.y.at(row));
            const uint8_t color = rendered.picture[size_t{row} * disc.size.width + column];
            if (radius < 0.99L) {
                ASSERT_EQ(color, 0) << column << "," << row;
            } else if (radius > 1.01L) {
                ASSERT_NE(color, 0) << column << "," << row;
            }
        }
    }
    // c = -1 is connected: the orbit of 0 repeats, so the middle is inside. c = 0.5 lies
    // outside the Mandelbrot set: its Julia set is dust, with no inside at all.
    const auto inside = [](long double re) {
        return render(FreeView{FreeWindow{-2, 2, -1.5L, 1.5L}, 401, 301, 512, PlanePoint{re, 0}}, false, 4)
            .result.counters.points_at_max_iter;
    };
    EXPECT_GT(inside(-1), 1000u);
    EXPECT_EQ(inside(0.5L), 0u);
}

// Every pixel of this view is inside at the highest limit: without a stop it would run for
// days. The stop flag ends it, seams and tiles and orbits alike.
TEST(FreeRender, TheStopFlagEndsADeepView)
{
    const FreeView deep{window_around({-0.1L, 0.05L}, 0.01L, {2000, 2000}), 2000, 2000, highest_free_max_iter};
    for (const std::optional<PlanePoint> julia : {std::optional<PlanePoint>(), std::optional(PlanePoint{})}) {
        FreeView view = deep;
        view.julia = julia;
        PictureEncoder encoder;
        std::atomic<bool> stop{false};
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop = true;
        });
        const FreeRenderResult result = render_free_view(view, TraceMethod{false, false, 4}, {.encoder = &encoder}, stop);
        stopper.join();
        EXPECT_FALSE(result.finished);
        EXPECT_TRUE(encoder.picture.empty());
    }
}

// Work abandoned by a stop ends quickly, its results meaningless: once the flag is set no
// tile row is written, however soon the threads finish the tile rows in flight. This encoder
// stops the render at its first tile row and gives the abandoned work time to come to its end.
TEST(FreeRender, NoTileRowIsWrittenAfterAStop)
{
    class StoppingEncoder final : public RowEncoder {
    public:
        explicit StoppingEncoder(std::atomic<bool>& stop) : m_stop(stop) {}
        EncodedRows encode(std::span<uint8_t> /*colors*/, uint32_t /*width*/, uint32_t /*first_row*/,
                           uint32_t /*rows*/) const override
        {
            return {};
        }
        bool write(EncodedRows& /*encoded*/, uint32_t /*first_row*/, uint32_t /*rows*/) override
        {
            if (++writes == 1) {
                m_stop = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return true;
        }
        int writes = 0;

    private:
        std::atomic<bool>& m_stop;
    };
    for (const unsigned threads : {1u, 4u}) {
        std::atomic<bool> stop{false};
        StoppingEncoder encoder(stop);
        const FreeRenderResult result = render_free_view(free_view_of_preset(0, 640, 480),
                                                         TraceMethod{false, false, threads}, {.encoder = &encoder}, stop);
        EXPECT_FALSE(result.finished) << threads;
        EXPECT_EQ(encoder.writes, 1) << threads;
    }
}

// Keeps the picture from its tiles alone, as the explorer's live view does.
class TilePicture final : public TileListener {
public:
    explicit TilePicture(const FreeView& view) : width(view.size.width), picture(view.size.area(), 99) {}
    void tile_finished(const FinishedTile& tile) override
    {
        const std::scoped_lock lock(mutex);
        ++tiles;
        for (uint32_t row = 0; row < tile.size.height; ++row)
            for (uint32_t column = 0; column < tile.size.width; ++column)
                picture[size_t{tile.origin.row + row} * width + tile.origin.column + column] = tile.color(column, row);
    }

    uint32_t width;
    std::vector<uint8_t> picture;
    std::mutex mutex;
    uint64_t tiles = 0;
};

// Every tile is reported once, with every pixel of it known, with an encoder of the rows and
// without one, as the explorer traces.
TEST(FreeRender, TheFinishedTilesFromAllThreadsMakeUpThePicture)
{
    for (const FreeView& view : {free_view_of_preset(0, 1000, 700), free_view_of_preset(7, 129, 40)}) {
        for (bool scan : {false, true}) {
            const Rendered whole = render(view, scan, 3);
            for (bool encoded : {false, true}) {
                SCOPED_TRACE(::testing::Message() << (scan ? "scan" : "contour") << (encoded ? ", encoded" : ""));
                TilePicture tiles(view);
                PictureEncoder encoder;
                std::atomic<bool> stop{false};
                const FreeRenderResult result = render_free_view(
                    view, TraceMethod{scan, false, 3}, {.encoder = encoded ? &encoder : nullptr, .tiles = &tiles}, stop);
                EXPECT_TRUE(result.finished);
                EXPECT_EQ(tiles.tiles, result.tiles);
                EXPECT_EQ(tiles.picture, whole.picture);
                EXPECT_EQ(encoder.picture, encoded ? whole.picture : std::vector<uint8_t>());
            }
        }
    }
}

// Hears the progress beside an encoder that counts the rows written, as the progress bar does.
class ProgressEncoder final : public RowEncoder, public ProgressListener {
public:
    EncodedRows encode(std::span<uint8_t>, uint32_t, uint32_t, uint32_t) const override { return {}; }
    bool write(EncodedRows&, uint32_t, uint32_t) override
    {
        const std::scoped_lock lock(mutex);
        ++pieces_written;
        return true;
    }
    void progressed(const RenderProgress& progress) override
    {
        const std::scoped_lock lock(mutex);
        const double share = progress.share();
        if (pieces_written == 0)
            before_a_write = std::max(before_a_write, share);
        highest = std::max(highest, share);
        last = progress;
    }

    std::mutex mutex;
    uint32_t pieces_written = 0;
    double before_a_write = 0;
    double highest = 0;
    RenderProgress last;
};

// The progress follows the work as it is done, not the rows as they are written (a tile row
// waits for its slowest tile, and the busiest tiles of all go first), and comes to the whole.
TEST(FreeRender, TheProgressFollowsTheWorkAndComesToTheWhole)
{
    for (bool scan : {false, true}) {
        SCOPED_TRACE(scan ? "scan" : "contour");
        const FreeView view{window_around({-0.75L, 0.1L}, 0.5L, {800, 600}), 800, 600, 1024};
        ProgressEncoder encoder;
        std::atomic<bool> stop{false};
        const FreeRenderResult result =
            render_free_view(view, TraceMethod{scan, false, 3}, {.encoder = &encoder, .progress = &encoder}, stop);
        ASSERT_TRUE(result.finished);
        EXPECT_GT(encoder.before_a_write, 0.1);
        EXPECT_LE(encoder.highest, 1.0);
        EXPECT_DOUBLE_EQ(encoder.last.share(), 1.0);
        EXPECT_EQ(encoder.last.tiles, result.tiles);
        EXPECT_EQ(encoder.last.seam_points_done, encoder.last.seam_points);
    }
}

// The share of the estimated whole: the seams' cost by their points, the tiles' by their
// expected cost, leaning on the guess that they cost as much as the seams until enough of
// them are finished, so that the quick tiles that finish first do not promise an early end.
TEST(RenderProgress, EstimatesTheWholeFromTheWorkDone)
{
    struct Case {
        const char* what;
        RenderProgress progress;
        double low;
        double high;
    };
    const Case cases[] = {
        {"nothing done", {100, 0, 0, 0, 0, 0, 0, 10}, 0, 0},
        {"half the seams, no tile known", {100, 50, 500, 0, 0, 0, 0, 10}, 0.25, 0.25},
        {"the seams, no tile finished", {100, 100, 1000, 0, 0, 40, 10, 10}, 0.5, 0.5},
        {"all done", {100, 100, 1000, 7000, 40, 40, 10, 10}, 1, 1},
        // A quarter of the tiles' expected cost finished at a hundredth of what the seams
        // cost: the guess keeps the share far from the 97 % that those tiles alone would give.
        {"quick tiles first", {100, 100, 1000, 10, 10, 40, 10, 10}, 0.6, 0.85},
        // Half the tiles, at their cost: the tiles come to four times the seams.
        {"half the tiles", {100, 100, 1000, 2000, 20, 40, 10, 10}, 0.55, 0.65},
    };
    for (const Case& c : cases) {
        EXPECT_GE(c.progress.share(), c.low) << c.what;
        EXPECT_LE(c.progress.share(), c.high) << c.what;
    }
}

TEST(TileGrid, DependsOnTheSizeAlone)
{
    struct Case {
        uint32_t width, height, side, across, tile_rows;
    };
    for (const Case& c : {Case{3840, 2880, 256, 15, 12}, Case{640, 480, 64, 10, 8}, Case{1, 1, 32, 1, 1},
                          Case{65535, 2, 256, 256, 1}}) {
        const TileGrid grid(PixelSize{c.width, c.height});
        EXPECT_EQ(grid.side, c.side) << c.width << "x" << c.height;
        EXPECT_EQ(grid.across, c.across) << c.width << "x" << c.height;
        EXPECT_EQ(grid.tile_rows, c.tile_rows) << c.width << "x" << c.height;
    }
}

}  // namespace
}  // namespace korvane
