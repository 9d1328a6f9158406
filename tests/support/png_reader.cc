/*
 * Decodes a PNG held in memory with libpng, then walks the same bytes again by hand to list their
 * chunks. libpng pulls its input through read_bytes, and an error or a warning goes through
 * fail_reading back to the setjmp in read_png, which frees the libpng structs and returns with the
 * error text set. The chunk walk therefore runs only after a full decode.
 */
#include "support/png_reader.hh"

#include <png.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace korvane::testing {

namespace {

struct Source {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

void read_bytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // Compares against what is left, as at never passes the size and the subtraction cannot wrap:
    // with 10 bytes and at 8, a request for 4 fails because 2 < 4.
    if (source->bytes.size() - source->at < length)
        png_error(png, "the file ends early");
    std::copy_n(source->bytes.data() + source->at, length, data);
    source->at += length;
}

// Also called for warnings: it never returns.
[[noreturn]] void fail_reading(png_structp png, png_const_charp message)
{
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

}  // namespace

ReadPng read_png(std::span<const uint8_t> bytes)
{
    ReadPng read;
    Source source{bytes};
    // Strict: what libpng would only warn about (a wrong adler32 at the end, say) fails too.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read.error, fail_reading, fail_reading);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (read.error.empty())
            read.error = "libpng failed";
        return read;
    }
    png_set_benign_errors(png, 0);
    png_set_read_fn(png, &source, read_bytes);
    png_read_info(png, info);
    // Read before png_read_update_info, which would turn the file's own bit depth into that of the
    // unpacked rows.
    read.width = png_get_image_width(png, info);
    read.height = png_get_image_height(png, info);
    read.bit_depth = png_get_bit_depth(png, info);
    read.color_type = png_get_color_type(png, info);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colors, &count))
        for (int i = 0; i < count; ++i)
            read.palette.push_back(Rgb{colors[i].red, colors[i].green, colors[i].blue});
    png_uint_32 across = 0;
    png_uint_32 down = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &across, &down, &unit))
        read.phys = ReadPng::Phys{across, down, unit};

    // Has to precede png_read_update_info, so that the row size below counts unpacked pixels: 10
    // pixels at 4 bits take 10 bytes, not 5.
    png_set_packing(png);  // one byte a pixel
    png_read_update_info(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    read.pixels.resize(row_bytes * read.height);
    for (uint32_t row = 0; row < read.height; ++row)
        png_read_row(png, read.pixels.data() + size_t{row} * row_bytes, nullptr);
    png_read_end(png, info);  // checks the zlib stream's end and adler32, and IEND
    png_destroy_read_struct(&png, &info, nullptr);

    // Starts after the 8-byte signature. A chunk is a big-endian length, a type, the data and a
    // CRC, 12 bytes beside the data, so a 13-byte IHDR at 8 puts the next chunk at 33.
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 |
                                uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
        read.chunks.push_back({std::string(bytes.begin() + at + 4, bytes.begin() + at + 8), length});
        at += 12 + size_t{length};
    }
    return read;
}

ReadPng read_png_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return read_png(bytes);
}

}  // namespace korvane::testing
