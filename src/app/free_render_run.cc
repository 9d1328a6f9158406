#include "app/free_render_run.hh"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/free_report.hh"
#include "app/plot_comparison.hh"
#include "app/program_messages.hh"
#include "app/progress_bar.hh"
#include "app/supersampler.hh"
#include "base/band_palette.hh"
#include "base/console_sink.hh"
#include "base/palette.hh"
#include "base/signal_actions.hh"
#include "files/npy_writer.hh"
#include "files/pending_file.hh"
#include "files/picture_spool.hh"
#include "files/png_writer.hh"
#include "files/standard_streams.hh"
#include "files/strip_note.hh"
#include "strategies/free_render.hh"

namespace korvane {

namespace {

std::atomic<bool> stop_requested{false};

// Where a render's rows go: each piece compressed on the pool (supersampled ones averaged down
// first), then taken in row order (by the PNG or the spool; by nothing when nothing is to be
// written); the progress bar follows the render's work. Against the contour picture kept in a
// spool, each piece of the scan is first compared with the contour's rows there, row by row, and
// turned into the difference picture's in place.
class PictureEncoder final : public RowEncoder, public ProgressListener {
public:
    using Take = std::function<std::string(const CompressedRows&)>;

    PictureEncoder(const PngFormat& format, Take take, bool progress, const PictureSpool* contour = nullptr)
        : m_format(format), m_take(std::move(take)), m_contour(contour), m_progress(progress)
    {
    }
    // The rows come traced at the factor's times the format's size, and are averaged down.
    PictureEncoder(const PngFormat& format, Take take, bool progress, uint32_t factor, std::span<const Rgb> palette)
        : m_format(format), m_take(std::move(take)), m_contour(nullptr), m_progress(progress)
    {
        if (factor > 1)
            m_supersampler.emplace(factor, format, palette);
    }

    const std::string& error() const { return m_error; }
    uint64_t differing() const { return m_differing; }
    void clear_progress() { m_progress.clear(); }

    void progressed(const RenderProgress& progress) override { m_progress.show_with_time_left(progress.share()); }

    EncodedRows encode(std::span<uint8_t> colors, uint32_t width, uint32_t first_row, uint32_t rows) const override
    {
        if (m_contour != nullptr) {
            uint64_t differing = 0;
            uint32_t rows_read = 0;
            std::string error = m_contour->read(first_row, [&](uint32_t row, std::span<const uint8_t> ours) {
                if (++rows_read > rows)
                    return;
                const std::span<uint8_t> truth = colors.subspan(size_t{row} * width, width);
                for (size_t x = 0; x < width; ++x) {
                    differing += ours[x] != truth[x];
                    truth[x] = difference_color(ours[x], truth[x], m_format.palette.size() / 2);
                }
            });
            if (error.empty() && rows_read != rows)
                error = "the kept contour picture's rows do not match the scan's";
            if (!error.empty()) {
                const std::scoped_lock lock(m_encode_mutex);
                m_encode_error = error;
                return {};
            }
            m_differing += differing;
        }
        if (!m_take)
            return {};
        CompressedRows compressed =
            m_supersampler ? m_supersampler->encode(colors, first_row, rows) : compress_rows(m_format, colors);
        return EncodedRows{std::move(compressed.deflated), compressed.adler, compressed.length};
    }

    bool write(EncodedRows& encoded, uint32_t first_row, uint32_t /*rows*/) override
    {
        {
            const std::scoped_lock lock(m_encode_mutex);
            m_error = m_encode_error;
        }
        if (m_error.empty() && m_take) {
            CompressedRows compressed{static_cast<uint32_t>(encoded.length / m_format.row_bytes()),
                                      std::move(encoded.bytes), encoded.checksum, encoded.length};
            if (m_supersampler) {
                for (const CompressedRows& part : m_supersampler->join(std::move(compressed), first_row))
                    if (m_error.empty())
                        m_error = m_take(part);
            } else {
                m_error = m_take(compressed);
            }
        }
        return m_error.empty();
    }

private:
    PngFormat m_format;
    Take m_take;
    const PictureSpool* m_contour;
    std::optional<Supersampler> m_supersampler;
    ProgressBar m_progress;
    std::string m_error;
    mutable std::mutex m_encode_mutex;
    mutable std::string m_encode_error;
    mutable std::atomic<uint64_t> m_differing{0};
};

PictureEncoder::Take into(PngWriter& png)
{
    return [&png](const CompressedRows& piece) { return png.add(piece); };
}

// The counts' NumPy array, written as the render gives their rows; the first error is kept.
class CountsFile final : public CountWriter {
public:
    CountsFile(PixelSize size, ByteOutput& output) : m_npy(size, output) {}

    [[nodiscard]] std::string begin() { return m_npy.begin(); }
    bool write_counts(std::span<const uint32_t> counts, uint32_t /*first_row*/, uint32_t /*rows*/) override
    {
        m_error = m_npy.add(counts);
        return m_error.empty();
    }
    [[nodiscard]] std::string finish() const { return m_npy.finish(); }
    const std::string& error() const { return m_error; }

private:
    NpyWriter m_npy;
    std::string m_error;
};

struct Timed {
    FreeRenderResult result;
    double seconds = 0;
};

Timed timed_render(const FreeView& view, const TraceMethod& method, PictureEncoder& encoder,
                   CountsFile* counts = nullptr)
{
    const auto started = std::chrono::steady_clock::now();
    Timed timed{render_free_view(view, method, {.encoder = &encoder, .progress = &encoder, .counts = counts},
                                 stop_requested)};
    timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return timed;
}

// 0 when the render finished; else, having said why, 1 (a signal's stop, unsaid, then ends
// the run as the signal would).
int status_of(const Timed& timed, PictureEncoder& encoder, const CountsFile* counts = nullptr)
{
    encoder.clear_progress();
    for (const std::string& error : {encoder.error(), counts != nullptr ? counts->error() : std::string()}) {
        if (!error.empty()) {
            complain(error);
            return 1;
        }
    }
    return timed.result.finished ? 0 : 1;
}

// True when nothing went wrong; else it is said.
bool succeeded(const std::string& error)
{
    if (!error.empty())
        complain(error);
    return error.empty();
}

// The picture's PNG, or its strip's.
PngFormat picture_format(const FreeView& view, std::span<const Rgb> palette,
                         std::optional<RowRange> rows = std::nullopt)
{
    const uint32_t height = rows ? rows->end - rows->first : view.size.height;
    return PngFormat{{view.size.width, height}, palette, std::nullopt};
}

// The note of a strip: which rows of which picture, all that makes the picture's pixels told.
std::vector<PngText> strip_notes(const FreeView& view, bool scan, uint32_t supersample, std::optional<RowRange> rows,
                                 std::span<const Rgb> palette)
{
    if (!rows)
        return {};
    std::string lines = format_text("window %.21Lg %.21Lg %.21Lg %.21Lg\n", view.window.x_min, view.window.x_max,
                                    view.window.y_min, view.window.y_max);
    lines += view.julia ? format_text("julia %.21Lg %.21Lg\n", view.julia->re, view.julia->im) : "julia none\n";
    lines += format_text("limit %u\nstrategy %s\ncolours %s\n", view.max_iter, scan ? "scan" : "contour",
                         view.colors.scheme == ColorScheme::logged ? "logged" : "cyclic");
    const PictureStrip strip{view.size.width, view.size.height, rows->first, rows->end, lines, supersample};
    return {PngText{std::string(strip_note_key), strip_note(strip, palette)}};
}

// The contour plot, then the complete scan, compared piece by piece: the contour picture is
// kept compressed in a spool, so that a view of any size fits, and each piece of the scan
// meets its rows there; the difference picture is streamed like any PNG. The scan's time
// includes the comparing, spread over the pool like the compression.
int compare_free(const FreeView& view, const TraceMethod& contour_method, std::span<const Rgb> colors,
                 const RenderOptions& options)
{
    PendingFile diff_file;
    if (!options.diff_png.empty() && !succeeded(diff_file.open(options.diff_png)))
        return 1;
    PictureSpool spool(picture_format(view, colors));
    if (!succeeded(spool.open()))
        return 1;

    const bool progress = standard_error_is_terminal();
    PictureEncoder contour_encoder(picture_format(view, colors),
                                   [&spool](const CompressedRows& piece) { return spool.add(piece); }, progress);
    const Timed contour = timed_render(view, contour_method, contour_encoder);
    if (const int status = status_of(contour, contour_encoder); status != 0)
        return status;

    const std::vector<Rgb> diff_colors = difference_palette(colors);
    const PngFormat diff_format = picture_format(view, diff_colors);
    std::optional<PngWriter> diff_png;
    if (!options.diff_png.empty()) {
        diff_png.emplace(diff_format, diff_file);
        if (!succeeded(diff_png->begin()))
            return 1;
    }
    TraceMethod scan_method = contour_method;
    scan_method.scan = true;
    PictureEncoder scan_encoder(diff_format, diff_png ? into(*diff_png) : nullptr, progress, &spool);
    const Timed scan = timed_render(view, scan_method, scan_encoder);
    if (const int status = status_of(scan, scan_encoder); status != 0)
        return status;
    if (diff_png && (!succeeded(diff_png->finish()) || !succeeded(diff_file.commit())))
        return 1;

    const FreeComparisonReport report{view,         contour.result.counters,   scan.result.counters,
                                      contour.seconds, scan.seconds, scan_encoder.differing(), peak_memory_bytes()};
    return print(report_text(report, options.json), PendingFile::is_standard_output(options.diff_png)) ? 0 : 1;
}

// How the options ask for the view to be traced: --scan, --cycle-check (taken at every limit
// beyond the classic ones, where inside points would take too long without it), --threads
// (every core unless given), and the traced rows of the --rows asked for.
TraceMethod trace_method_of(const FreeView& view, const RenderOptions& options, std::optional<RowRange> rows)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const uint32_t factor = options.free.supersample.value_or(1);
    TraceMethod method;
    method.scan = options.scan;
    method.cycle_check = options.cycle_check || view.max_iter > highest_max_iter;
    method.threads = options.threads_given ? static_cast<unsigned>(options.threads) : cores;
    // A strip of a supersampled picture is traced as the whole picture's traced rows of it.
    if (rows)
        method.rows = RowRange{rows->first * factor, rows->end * factor};
    return method;
}

int run_free(const FreeView& view, const RenderOptions& options)
{
    // The workers' allocations of a piece's size (deflated rows, zlib's state) are freed again
    // on the next piece; glibc would raise its mmap threshold past them and keep them in every
    // worker's arena, a few MiB per thread, so a tall picture would need more than a short one.
    // A fixed threshold gives them back to the system as they are freed.
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    const std::vector<Rgb> colors = band_colors(view.colors.palette, view.colors.bands);
    const uint32_t factor = options.free.supersample.value_or(1);
    const std::optional<RowRange> rows =
        options.rows ? std::optional(RowRange{options.rows->first, options.rows->second}) : std::nullopt;
    const TraceMethod method = trace_method_of(view, options, rows);
    if (options.compare)
        return compare_free(view, method, colors, options);

    // A supersampled picture's averages are colours of their own: truecolour.
    PngFormat format = picture_format(view, colors, rows);
    format.truecolour = factor > 1;
    PendingFile file;
    std::optional<PngWriter> png;
    if (!options.png.empty()) {
        if (!succeeded(file.open(options.png)))
            return 1;
        png.emplace(format, file);
        if (!succeeded(png->begin(strip_notes(view, method.scan, factor, rows, colors))))
            return 1;
    }
    // The counts are the traced picture's, its traced rows of a strip.
    const FreeView traced = supersampled(view, factor);
    PendingFile counts_file;
    std::optional<CountsFile> counts;
    if (!options.counts.empty()) {
        if (!succeeded(counts_file.open(options.counts)))
            return 1;
        const RowRange traced_rows = method.rows.value_or(RowRange{0, traced.size.height});
        counts.emplace(PixelSize{traced.size.width, traced_rows.end - traced_rows.first}, counts_file);
        if (!succeeded(counts->begin()))
            return 1;
    }
    PictureEncoder encoder(format, png ? into(*png) : nullptr, standard_error_is_terminal(), factor, colors);
    const Timed timed = timed_render(traced, method, encoder, counts ? &*counts : nullptr);
    if (const int status = status_of(timed, encoder, counts ? &*counts : nullptr); status != 0)
        return status;
    // Both whole before either is committed.
    if ((png && !succeeded(png->finish())) || (counts && !succeeded(counts->finish())))
        return 1;
    if ((png && !succeeded(file.commit())) || (counts && !succeeded(counts_file.commit())))
        return 1;

    const FreeRunReport report{view,   traced.size,  rows,          method.scan, factor,
                               method.threads, timed.result, timed.seconds, peak_memory_bytes()};
    const bool report_aside =
        PendingFile::is_standard_output(options.png) || PendingFile::is_standard_output(options.counts);
    return print(report_text(report, options.json), report_aside) ? 0 : 1;
}

}  // namespace

// SIGINT and SIGTERM stop the render rather than end the program: the render's flag is set,
// the waits on the way out are cut short, the unfinished file goes, and the run ends as the
// signal would have ended it, without a word.
int render_free(const FreeView& view, const RenderOptions& options)
{
    const TakenStops stops(stop_requested);
    const int status = run_free(view, options);
    return stops.signal() != 0 ? 128 + stops.signal() : status;
}

}  // namespace korvane
