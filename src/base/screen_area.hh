#pragma once

#include "base/pixel_size.hh"

namespace korvane {

// A terminal window: its character cells, and its size in pixels where the terminal says
// (0 where it does not). Cells are a unit of their own, counted signed: a layout that keeps
// rows free may find fewer than none left.
struct WindowSize {
    int columns = 0;
    int rows = 0;
    PixelSize pixels;

    // The pixels of a cell, where the window says its pixels; 0 x 0 where it does not.
    PixelSize cell() const
    {
        if (columns <= 0 || rows <= 0)
            return {};
        return {pixels.width / static_cast<uint32_t>(columns), pixels.height / static_cast<uint32_t>(rows)};
    }

    bool operator==(const WindowSize&) const = default;
};

// Between the two units: the pixels of so many cells (none for none or fewer), the whole
// cells within so many pixels, and the cells that cover them, the last perhaps in part.
constexpr uint32_t pixels_of_cells(int cells, uint32_t cell_pixels)
{
    return cells > 0 ? static_cast<uint32_t>(cells) * cell_pixels : 0;
}
constexpr int whole_cells(uint32_t pixels, uint32_t cell_pixels) { return static_cast<int>(pixels / cell_pixels); }
constexpr int cells_covering(uint32_t pixels, uint32_t cell_pixels)
{
    return whole_cells(pixels + cell_pixels - 1, cell_pixels);
}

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
