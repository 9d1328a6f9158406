#include "files/png_encoder.hh"

#include <png.h>

#include <algorithm>

namespace korvane {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

[[noreturn]] void fail_encoding(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

}  // namespace

std::vector<uint8_t> encode_indexed_png(const IndexedImage& image)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail_encoding, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }

    png_set_write_fn(png, &out, append_bytes, no_flush);
    // Pictures of a few flat colour bands: run-length coding at zlib's fastest level packs them
    // nearly as small as its best effort, in a fraction of the time. Palette rows need no filter.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, 3);  // Z_RLE
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colors[256];
    const size_t palette_size = std::min<size_t>(image.palette.size(), 256);
    for (size_t i = 0; i < palette_size; ++i)
        colors[i] = png_color{image.palette[i].red, image.palette[i].green, image.palette[i].blue};
    png_set_PLTE(png, info, colors, static_cast<int>(palette_size));
    png_write_info(png, info);
    for (int row = 0; row < image.height; ++row)
        png_write_row(png, image.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(image.width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace korvane
