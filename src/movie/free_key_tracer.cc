/*
 * Derives a key picture's view from a frame's and renders it row by row into a PNG. The renderer
 * hands its colours to KeyEncoder, which compresses them and adds the results to the PNG writer;
 * the pending file is committed only after the render and the PNG have both finished.
 */
#include "movie/free_key_tracer.hh"

#include "files/pending_file.hh"
#include "files/png_writer.hh"

namespace korvane {

namespace {

// The rows compressed on the pool, written to the PNG in order.
class KeyEncoder final : public RowEncoder {
public:
    KeyEncoder(const PngFormat& format, PngWriter& png) : m_format(format), m_png(png) {}

    const std::string& error() const { return m_error; }

    EncodedRows encode(std::span<uint8_t> colors, uint32_t /*width*/, uint32_t /*first_row*/,
                       uint32_t /*rows*/) const override
    {
        CompressedRows compressed = compress_rows(m_format, colors);
        return EncodedRows{std::move(compressed.deflated), compressed.adler, compressed.length};
    }

    bool write(EncodedRows& encoded, uint32_t /*first_row*/, uint32_t rows) override
    {
        // Kept here because the caller of write learns only true or false; trace_free_key reads
        // the text afterwards.
        m_error = m_png.add(CompressedRows{rows, std::move(encoded.bytes), encoded.checksum,
                                           encoded.length});
        return m_error.empty();
    }

private:
    PngFormat m_format;
    PngWriter& m_png;
    std::string m_error;
};

}  // namespace

FreeView key_view(PlanePoint center, const FreeView& frame, const KeyPicture& key)
{
    FreeView view = frame;
    // The window is taken from the frame's size, not the doubled one, so a 640x360 frame gives
    // 1280x720 pixels over the same window.
    view.window = window_around(center, key.span, frame.size);
    view.size = PixelSize{2 * frame.size.width, 2 * frame.size.height};
    view.max_iter = key.max_iter;
    return view;
}

std::string trace_free_key(const FreeView& view, const TraceMethod& method, std::span<const Rgb> palette,
                           const std::string& path, std::span<const PngText> notes, std::atomic<bool>& stop)
{
    const PngFormat format{view.size, palette, std::nullopt};
    PendingFile file;
    if (std::string error = file.open(path); !error.empty())
        return error;
    PngWriter png(format, file);
    if (std::string error = png.begin(notes); !error.empty())
        return error;
    KeyEncoder encoder(format, png);
    const FreeRenderResult result = render_free_view(view, method, {.encoder = &encoder}, stop);
    // Asked before result.finished, since a failed write may leave the render unfinished too, and
    // would then be reported as "stopped".
    if (!encoder.error().empty())
        return encoder.error();
    if (!result.finished)
        return "stopped";
    if (std::string error = png.finish(); !error.empty())
        return error;
    return file.commit();
}

}  // namespace korvane
