#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/palette.hh"

namespace korvane {

inline constexpr int cell_pixels = 8;  // a cell is matched on 8 x 8 pixels
inline constexpr std::string_view full_block = "\u2588";

// The block symbol that shows a cell of pixels best, and its two colours: the foreground where
// the symbol is drawn, the background elsewhere. A cell of one colour is a full block alone.
struct CellMatch {
    std::string_view symbol;  // UTF-8
    Rgb foreground;
    Rgb background;

    bool operator==(const CellMatch&) const = default;
};

// The cell of 8 x 8 pixels at `pixels`, its rows `stride` apart, each pixel an index into
// colors. The symbol is the one whose two colours, each the mean of the pixels it covers,
// leave the least squared error.
CellMatch match_cell(const uint8_t* pixels, size_t stride, std::span<const Rgb> colors);

}  // namespace korvane
