#pragma once

#include "base/pixel_size.hh"

namespace korvane {

// Where a picture lies in a terminal window: its top left cell (from 0), the cells it
// covers, its size in pixels, and the picture's pixels in one cell (the last row and column
// of cells may hold fewer).
struct ScreenArea {
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
    PixelSize picture;
    PixelSize cell;

    bool operator==(const ScreenArea&) const = default;
};

}  // namespace korvane
