#include "app/free_render_run.hh"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "base/console_sink.hh"
#include "base/palette.hh"
#include "files/pending_file.hh"
#include "files/png_writer.hh"
#include "files/standard_streams.hh"
#include "strategies/free_render.hh"

namespace korvane {

namespace {

std::atomic<bool> stop_requested{false};
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void request_stop(int signal)
{
    stop_signal = signal;
    stop_requested = true;
}

void complain(const std::string& message)
{
    std::fprintf(stderr, "korvane-render: %s\n", message.c_str());
}

// Bands to the PNG as they finish, compressed on the pool; a progress bar after each.
class PngSink final : public RowSink {
public:
    PngSink(const PngFormat& format, ByteOutput* output, bool progress)
        : m_format(format), m_progress(progress), m_started(std::chrono::steady_clock::now())
    {
        if (output != nullptr)
            m_writer.emplace(format, *output);
    }

    std::string begin() { return m_writer ? m_writer->begin() : std::string(); }
    std::string finish() { return m_writer ? m_writer->finish() : std::string(); }
    const std::string& error() const { return m_error; }

    EncodedRows encode(std::span<const uint8_t> colors, uint32_t /*width*/, uint32_t /*first_row*/,
                       uint32_t /*rows*/) const override
    {
        if (!m_writer)
            return {};
        CompressedBand band = compress_band(m_format, colors);
        return EncodedRows{std::move(band.deflated), band.adler, band.length};
    }

    bool write(EncodedRows& encoded, uint32_t first_row, uint32_t rows) override
    {
        if (m_writer) {
            m_error = m_writer->add(CompressedBand{static_cast<int>(rows), std::move(encoded.bytes), encoded.checksum,
                                                   encoded.length});
            if (!m_error.empty())
                return false;
        }
        if (m_progress)
            show_progress(first_row + rows);
        return true;
    }

    void clear_progress() const
    {
        if (m_progress)
            std::fprintf(stderr, "\r\033[K");
    }

private:
    void show_progress(uint32_t rows_done) const
    {
        const double share = static_cast<double>(rows_done) / m_format.height;
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - m_started;
        const double left = share > 0 ? spent.count() * (1 - share) / share : 0;
        constexpr int width = 30;
        const int filled = static_cast<int>(share * width);
        std::fprintf(stderr, "\r[%s%s] %3d%%  %d:%02d left", std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(width - filled), '.').c_str(), static_cast<int>(share * 100),
                     static_cast<int>(left) / 60, static_cast<int>(left) % 60);
        std::fflush(stderr);
    }

    PngFormat m_format;
    std::optional<PngWriter> m_writer;
    bool m_progress;
    std::chrono::steady_clock::time_point m_started;
    std::string m_error;
};

// The picture kept whole, for --compare.
class PictureSink final : public RowSink {
public:
    EncodedRows encode(std::span<const uint8_t> colors, uint32_t /*width*/, uint32_t /*first_row*/,
                       uint32_t /*rows*/) const override
    {
        return EncodedRows{{colors.begin(), colors.end()}};
    }
    bool write(EncodedRows& encoded, uint32_t /*first_row*/, uint32_t /*rows*/) override
    {
        picture.insert(picture.end(), encoded.bytes.begin(), encoded.bytes.end());
        return true;
    }
    std::vector<uint8_t> picture;
};

long peak_memory_bytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

std::string view_json(const FreeView& view)
{
    std::string json = format_text(
        "\"window\": [%.21Lg, %.21Lg, %.21Lg, %.21Lg], \"width\": %u, \"height\": %u, \"max_iter\": %u, \"julia\": ",
        view.window.x_min, view.window.x_max, view.window.y_min, view.window.y_max, view.width, view.height,
        view.max_iter);
    json += view.julia ? format_text("[%.21Lg, %.21Lg]", view.julia_re, view.julia_im) : std::string("null");
    return json;
}

struct Timed {
    FreeRenderResult result;
    double seconds = 0;
};

Timed timed_render(const FreeRenderSettings& settings, RowSink& sink)
{
    const auto started = std::chrono::steady_clock::now();
    Timed timed{render_free_view(settings, sink, stop_requested)};
    timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return timed;
}

bool print(const std::string& text, bool to_error)
{
    FILE* stream = to_error ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), stream);
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        complain("cannot write the report");
        return false;
    }
    return true;
}

int status_after_stop()
{
    return 128 + (stop_signal != 0 ? static_cast<int>(stop_signal) : SIGINT);
}

int compare_free(const FreeRenderSettings& base, const RenderOptions& options)
{
    FreeRenderSettings settings = base;
    PictureSink contour_picture;
    const Timed contour = timed_render(settings, contour_picture);
    if (!contour.result.finished)
        return status_after_stop();
    settings.scan = true;
    PictureSink scan_picture;
    const Timed scan = timed_render(settings, scan_picture);
    if (!scan.result.finished)
        return status_after_stop();
    size_t differing = 0;
    for (size_t i = 0; i < scan_picture.picture.size(); ++i)
        differing += contour_picture.picture[i] != scan_picture.picture[i];
    const double pixels = static_cast<double>(scan_picture.picture.size());
    const double share = static_cast<double>(contour.result.counters.points_calculated) / pixels;
    std::string text;
    if (options.json) {
        text = format_text("{%s, \"contour\": {\"points_calculated\": %llu, \"iterations\": %llu, \"seconds\": %.6f}, "
                           "\"scan\": {\"points_calculated\": %llu, \"iterations\": %llu, \"seconds\": %.6f}, "
                           "\"share_evaluated\": %.6f, \"differing_pixels\": %zu}\n",
                           view_json(base.view).c_str(),
                           static_cast<unsigned long long>(contour.result.counters.points_calculated),
                           static_cast<unsigned long long>(contour.result.counters.iterations), contour.seconds,
                           static_cast<unsigned long long>(scan.result.counters.points_calculated),
                           static_cast<unsigned long long>(scan.result.counters.iterations), scan.seconds, share,
                           differing);
    } else {
        text = format_text("                 contour plot    complete scan\n"
                           "points           %12llu     %12llu\n"
                           "iterations       %12llu     %12llu\n"
                           "seconds          %12.3f     %12.3f\n"
                           "share evaluated  %11.1f%%\n"
                           "differing pixels %12zu (%.4f%%)\n",
                           static_cast<unsigned long long>(contour.result.counters.points_calculated),
                           static_cast<unsigned long long>(scan.result.counters.points_calculated),
                           static_cast<unsigned long long>(contour.result.counters.iterations),
                           static_cast<unsigned long long>(scan.result.counters.iterations), contour.seconds,
                           scan.seconds, 100 * share, differing, 100 * static_cast<double>(differing) / pixels);
    }
    return print(text, false) ? 0 : 1;
}

}  // namespace

int render_free(const RenderOptions& options)
{
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);

    const FreeView view = free_view_of(free_request_of(options));
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    FreeRenderSettings settings{view, options.scan, options.logged ? ColorScheme::logged : ColorScheme::cyclic,
                                options.threads_given ? static_cast<unsigned>(options.threads) : cores,
                                // Inside points at limits beyond the classic ones would take too long.
                                options.cycle_check || view.max_iter > highest_max_iter};
    if (options.compare)
        return compare_free(settings, options);

    PendingFile file;
    if (!options.png.empty()) {
        if (const std::string error = file.open(options.png); !error.empty()) {
            complain(error);
            return 1;
        }
    }
    const PngFormat format{static_cast<int>(view.width), static_cast<int>(view.height), std::span<const Rgb>(default_palette), std::nullopt};
    PngSink sink(format, options.png.empty() ? nullptr : &file, standard_error_is_terminal());
    if (const std::string error = sink.begin(); !error.empty()) {
        complain(error);
        return 1;
    }

    const Timed timed = timed_render(settings, sink);
    sink.clear_progress();
    if (!sink.error().empty()) {
        complain(sink.error());
        return 1;
    }
    if (!timed.result.finished)
        return status_after_stop();
    if (const std::string error = sink.finish(); !error.empty()) {
        complain(error);
        return 1;
    }
    if (!options.png.empty()) {
        if (const std::string error = file.commit(); !error.empty()) {
            complain(error);
            return 1;
        }
    }

    const FreeCounters& counters = timed.result.counters;
    const double pixels = static_cast<double>(view.width) * view.height;
    std::string text;
    if (options.json) {
        text = format_text("{%s, \"strategy\": \"%s\", \"logged\": %s, \"tiles\": %llu, \"threads\": %u, "
                           "\"points_calculated\": %llu, \"points_at_max_iter\": %llu, \"iterations\": %llu, "
                           "\"seconds\": %.6f, \"peak_memory_bytes\": %ld}\n",
                           view_json(view).c_str(), options.scan ? "scan" : "contour", options.logged ? "true" : "false",
                           static_cast<unsigned long long>(timed.result.tiles), settings.threads,
                           static_cast<unsigned long long>(counters.points_calculated),
                           static_cast<unsigned long long>(counters.points_at_max_iter),
                           static_cast<unsigned long long>(counters.iterations), timed.seconds, peak_memory_bytes());
    } else {
        text = format_text("%s of %ux%u, x %.21Lg .. %.21Lg, y %.21Lg .. %.21Lg, limit %u\n", view.julia ? "Julia set" : "Mandelbrot set",
                           view.width, view.height, view.window.x_min, view.window.x_max, view.window.y_min,
                           view.window.y_max, view.max_iter);
        if (view.julia)
            text += format_text("c = %.21Lg %+.21Lg i\n", view.julia_re, view.julia_im);
        text += format_text("%s, %llu tiles, %u threads\n"
                            "points calculated   %llu (%.1f%% of the picture)\n"
                            "points at max_iter  %llu\n"
                            "iterations          %llu\n"
                            "seconds             %.3f\n"
                            "peak memory         %.1f MiB\n",
                            options.scan ? "complete scan" : "contour plot",
                            static_cast<unsigned long long>(timed.result.tiles), settings.threads,
                            static_cast<unsigned long long>(counters.points_calculated),
                            100 * static_cast<double>(counters.points_calculated) / pixels,
                            static_cast<unsigned long long>(counters.points_at_max_iter),
                            static_cast<unsigned long long>(counters.iterations), timed.seconds,
                            static_cast<double>(peak_memory_bytes()) / (1024.0 * 1024.0));
    }
    return print(text, PendingFile::is_standard_output(options.png)) ? 0 : 1;
}

}  // namespace korvane
