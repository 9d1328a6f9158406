// Whether a picture's counts, coloured again, are its indexed PNG: each count's band by the
// colour table of the limit, the bands and the scheme given (inside black), against the
// PNG's palette index of the pixel.
//
//   counts_recoloured COUNTS.npy PICTURE.png MAX_ITER BANDS cyclic|logged

#include <cstdio>
#include <string>

#include "raster/color_table.hh"
#include "raster/tile_raster.hh"
#include "support/npy_reader.hh"
#include "support/png_reader.hh"

int main(int argc, char** argv)
{
    using namespace korvane;
    if (argc != 6) {
        std::fprintf(stderr, "usage: counts_recoloured COUNTS.npy PICTURE.png MAX_ITER BANDS cyclic|logged\n");
        return 2;
    }
    const testing::ReadNpy counts = testing::read_npy_file(argv[1]);
    const testing::ReadPng png = testing::read_png_file(argv[2]);
    if (!counts.error.empty() || !png.error.empty()) {
        std::printf("%s%s\n", counts.error.c_str(), png.error.c_str());
        return 1;
    }
    if (counts.columns != png.width || counts.rows != png.height || png.palette.empty()) {
        std::printf("counts of %ux%u against an indexed PNG of %ux%u\n", counts.columns, counts.rows, png.width,
                    png.height);
        return 1;
    }
    ColorTable colors;
    build_color_table(colors, static_cast<uint32_t>(std::stoul(argv[3])),
                      std::string(argv[5]) == "logged" ? ColorScheme::logged : ColorScheme::cyclic,
                      static_cast<uint16_t>(std::stoul(argv[4])));
    for (size_t i = 0; i < counts.values.size(); ++i) {
        const uint32_t count = counts.values[i];
        const uint8_t band = count == counted_inside ? 0 : colors.color_of(count);
        if (band != png.pixels[i]) {
            std::printf("pixel %zu,%zu: count %u is band %u, the PNG has %u\n", i % counts.columns,
                        i / counts.columns, count, band, png.pixels[i]);
            return 1;
        }
    }
    return 0;
}
