/*
 * Has libpng write a PNG's opening chunks into a vector, through append_bytes. A libpng error goes
 * through fail_encoding back to the setjmp in png_header, which frees the structs and returns an
 * empty vector, so no partial header gets out.
 */
#include "files/png_header.hh"

#include <png.h>

#include <algorithm>
#include <array>

namespace korvane {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given no flush function, libpng would use its own, which takes the io pointer for a FILE; here
// it is a vector.
void no_flush(png_structp) {}

[[noreturn]] void fail_encoding(png_structp png, png_const_charp)
{
    // libpng's error handler must not return, so it jumps.
    png_longjmp(png, 1);
}

}  // namespace

std::vector<uint8_t> png_header(const PngFormat& format, std::span<const PngText> notes)
{
    // libpng writes everything up to the first IDAT and is then let go: the picture data is
    // compressed and framed a piece of rows at a time elsewhere.
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail_encoding, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Set before the first call below that can raise an error, as the jump needs a live place to
    // land.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }

    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_IHDR(png, info, format.size.width, format.size.height,
                 format.bit_depth(), format.truecolour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 256> colors{};
    // Held to 256 so that the loop stays within colors.
    const size_t palette_size = std::min(format.palette.size(), colors.size());
    for (size_t i = 0; i < palette_size; ++i)
        colors[i] = png_color{format.palette[i].red, format.palette[i].green, format.palette[i].blue};
    if (!format.truecolour)
        png_set_PLTE(png, info, colors.data(), static_cast<int>(palette_size));
    if (format.aspect)
        png_set_pHYs(png, info, format.aspect->across, format.aspect->down, PNG_RESOLUTION_UNKNOWN);
    for (const PngText& note : notes) {
        // libpng copies the note; its pointers are not const, though only read.
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>(note.key.c_str());
        text.text = const_cast<char*>(note.text.c_str());
        text.text_length = note.text.size();
        // Notes have to be set before png_write_info, which writes them out with the other chunks.
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace korvane
