// Finds the plot in a screenshot of a terminal window (an XWD file of a true-colour window,
// everything but the picture and a line of text below it in one background colour) and checks
// it against the raster in a PNG: a 4:3 picture, a multiple of 6 pixels high (sixel's bands;
// --any-height for a terminal that draws any height), every pixel in
// the colour of the raster pixel under its centre. Says whether text stands below it.
//
// With --exact the picture is the PNG itself, one pixel for one, from the first pixel of its
// band that is not the background.
//
//   xwd_picture_check SCREENSHOT.xwd RASTER.png [--exact | --any-height]

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/palette.hh"

namespace {

using korvane::default_palette;

// Sixel's percentages cannot say 0x55 or 0xAA exactly: 33% and 67% come back a step off.
constexpr int tolerance = 2;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB
    uint32_t at(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

uint32_t big_endian(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

int shift_of(uint32_t mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// An XWD file of 24-bit colour in 32-bit pixels, as an X server's screenshot has it.
bool read_xwd(const char* path, Image& image, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    if (bytes.size() < 100) {
        error = "not an XWD file";
        return false;
    }
    std::array<uint32_t, 25> header{};
    for (size_t i = 0; i < header.size(); ++i)
        header[i] = big_endian(bytes, i * 4);
    const uint32_t header_size = header[0], format = header[2], width = header[4], height = header[5];
    const uint32_t byte_order = header[7], bits_per_pixel = header[11], bytes_per_line = header[12];
    const uint32_t red_mask = header[14], green_mask = header[15], blue_mask = header[16], colours = header[19];
    if (header[1] != 7 || format != 2 || bits_per_pixel != 32 || red_mask == 0) {
        error = "not a 32-bit true-colour XWD image";
        return false;
    }
    const size_t data = header_size + size_t{colours} * 12;
    if (bytes.size() < data + size_t{bytes_per_line} * height) {
        error = "the XWD file is cut short";
        return false;
    }
    image = {int(width), int(height), std::vector<uint32_t>(size_t{width} * height)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = data + size_t{y} * bytes_per_line + size_t{x} * 4;
            const uint32_t pixel = byte_order == 0
                                       ? uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 |
                                             uint32_t{bytes[at + 2]} << 16 | uint32_t{bytes[at + 3]} << 24
                                       : big_endian(bytes, at);
            const uint32_t r = (pixel & red_mask) >> shift_of(red_mask);
            const uint32_t g = (pixel & green_mask) >> shift_of(green_mask);
            const uint32_t b = (pixel & blue_mask) >> shift_of(blue_mask);
            image.rgb[size_t{y} * width + x] = r << 16 | g << 8 | b;
        }
    return true;
}

bool read_png(const char* path, Image& image, std::string& error)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path)) {
        error = png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
        error = png.message;
        return false;
    }
    image = {int(png.width), int(png.height), std::vector<uint32_t>(size_t{png.width} * png.height)};
    for (size_t i = 0; i < image.rgb.size(); ++i)
        image.rgb[i] = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    return true;
}

// The palette colour within the tolerance of this one; -1 when none is.
int palette_index(uint32_t rgb)
{
    for (size_t i = 0; i < default_palette.size(); ++i) {
        const auto& c = default_palette[i];
        const bool near = std::abs(int(rgb >> 16 & 0xFF) - c.red) <= tolerance &&
                          std::abs(int(rgb >> 8 & 0xFF) - c.green) <= tolerance &&
                          std::abs(int(rgb & 0xFF) - c.blue) <= tolerance;
        if (near)
            return int(i);
    }
    return -1;
}

int source_under_centre(int i, int n, int source_n)
{
    return int((int64_t{2} * i + 1) * source_n / (int64_t{2} * n));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string option = argc == 4 ? argv[3] : "";
    const bool exact = option == "--exact";
    const int height_step = option == "--any-height" ? 1 : 6;
    if ((argc != 3 && argc != 4) || (argc == 4 && !exact && option != "--any-height")) {
        std::fprintf(stderr, "usage: xwd_picture_check SCREENSHOT.xwd RASTER.png [--exact | --any-height]\n");
        return 2;
    }
    Image shot;
    Image raster;
    std::string error;
    if (!read_xwd(argv[1], shot, error) || !read_png(argv[2], raster, error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }

    // The window's background is what its top left corner shows: the terminal's border. The
    // picture is the first band of rows that show anything else; a band below it is text.
    const uint32_t background = shot.at(0, 0);
    const auto row_shows_something = [&](int y) {
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) != background)
                return true;
        return false;
    };
    int top = 0;
    while (top < shot.height && !row_shows_something(top))
        ++top;
    int end = top;
    while (end < shot.height && row_shows_something(end))
        ++end;
    int left = shot.width, right = -1;
    for (int y = top; y < end; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.at(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right < 0) {
        std::printf("no picture in the window\n");
        return 1;
    }
    int text_top = end;
    while (text_top < shot.height && !row_shows_something(text_top))
        ++text_top;
    int text_end = shot.height;
    while (text_end > text_top && !row_shows_something(text_end - 1))
        --text_end;
    int width = right - left + 1;
    int height = end - top;
    if (exact) {
        left = 0;
        while (shot.at(left, top) == background)
            ++left;
        width = raster.width;
        height = raster.height;
        end = top + height;
        if (left + width > shot.width || end > shot.height) {
            std::printf("the picture at %d,%d does not fit %dx%d in the window\n", left, top, width, height);
            return 1;
        }
    } else if (width * 3 != height * 4 || height % height_step != 0) {
        std::printf("the picture is %dx%d at %d,%d: not 4:3 and a multiple of %d high\n", width, height, left, top,
                    height_step);
        return 1;
    }

    int off_palette = 0;
    int wrong = 0;
    std::array<int, 16> counts{};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int shown = palette_index(shot.at(left + x, top + y));
            const int expected = palette_index(
                raster.at(source_under_centre(x, width, raster.width), source_under_centre(y, height, raster.height)));
            if (shown < 0)
                ++off_palette;
            else
                ++counts[size_t(shown)];
            if (shown != expected)
                ++wrong;
        }
    int colours = 0;
    for (const int count : counts)
        colours += count > 0;
    std::printf("picture %dx%d at %d,%d: %d colours of the palette, %d pixels off it, %d pixels not the raster's\n",
                width, height, left, top, colours, off_palette, wrong);
    if (text_top < text_end)
        std::printf("text below the picture: %d rows of pixels, %d under its bottom\n", text_end - text_top,
                    text_top - end);
    else
        std::printf("nothing below the picture\n");
    return off_palette == 0 && wrong == 0 ? 0 : 1;
}
