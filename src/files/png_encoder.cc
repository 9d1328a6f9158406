/*
 * Makes a whole indexed PNG by giving a PngWriter all the rows as one compressed piece, between
 * begin and finish; the first step that fails ends it with its message.
 */
#include "files/png_encoder.hh"

#include "files/png_writer.hh"

namespace korvane {

std::string write_indexed_png(const IndexedImage& image, std::optional<PixelAspect> aspect, ByteOutput& output)
{
    const PngFormat format{image.size, image.palette, aspect};
    PngWriter png(format, output);
    if (std::string error = png.begin(); !error.empty())
        return error;
    if (std::string error = png.add(compress_rows(format, image.pixels)); !error.empty())
        return error;
    return png.finish();
}

std::vector<uint8_t> encode_indexed_png(const IndexedImage& image)
{
    MemoryOutput memory;
    // The message is dropped here: an empty vector is the only sign of failure.
    if (!write_indexed_png(image, std::nullopt, memory).empty())
        return {};
    return std::move(memory.bytes());
}

}  // namespace korvane
