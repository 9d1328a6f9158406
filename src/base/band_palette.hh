#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/palette.hh"

namespace korvane {

// The classic plots cycle through 15 band colours; a free view may take any number from 2 to
// 255, inside points then being bands + 1.
inline constexpr uint16_t classic_bands = 15;
inline constexpr uint16_t fewest_bands = 2;
inline constexpr uint16_t most_bands = 255;

// How escape counts become bands: taken round them, or by their logged level.
enum class ColorScheme { cyclic, logged };

// A colour at a place on the band cycle, 0 <= at < 1.
struct ColorStop {
    double at = 0;
    Rgb color{};
};

// The colours a free view's bands are drawn from: stops round a cycle, the last leading back
// to the first, blended between or each held until the next. Inside points stay black.
struct BandPalette {
    std::string name;
    std::vector<ColorStop> stops;  // 1..256, in increasing order of at
    bool blended = true;
};

// The palettes known by name, the 16-colour one first.
std::span<const BandPalette> built_in_palettes();
// Null where no palette has that name.
const BandPalette* built_in_palette(std::string_view name);
// Their names, for messages: "vga, ocean, ...".
std::string built_in_palette_names();

// The picture's palette: black for inside points, then the colour of each band, band b at
// (b - 1) / bands of the way round. Fifteen bands of the 16-colour one are its own colours.
std::vector<Rgb> band_colors(const BandPalette& palette, uint16_t bands);

}  // namespace korvane
