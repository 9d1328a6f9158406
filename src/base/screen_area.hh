#pragma once

#include "base/pixel_size.hh"

namespace korvane {

// Where a picture lies in a terminal window: its top left cell (from 0), the cells it
// covers, and its size in pixels.
struct ScreenArea {
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
    PixelSize picture;

    bool operator==(const ScreenArea&) const = default;
};

}  // namespace korvane
