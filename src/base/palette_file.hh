#pragma once

#include <string>
#include <string_view>

#include "base/band_palette.hh"

namespace korvane {

// A palette file: one colour stop a line, "POSITION #RRGGBB", the positions from 0 up to (not
// including) 1 and increasing; blank lines and lines whose first character is # are skipped;
// a line "steps" before the first stop holds each colour until the next instead of blending.
inline constexpr size_t most_palette_stops = 256;
inline constexpr size_t largest_palette_file = 65536;

struct PaletteText {
    BandPalette palette;
    std::string error;  // empty, or "line N: what is wrong"
};

PaletteText read_palette_text(std::string_view text, std::string name);

}  // namespace korvane
