#pragma once

#include <optional>
#include <string>

#include "base/indexed_image.hh"

namespace korvane {

// The terminal window: its character cells, and its size in pixels where the terminal says
// (0 where it does not).
struct WindowSize {
    int columns = 0;
    int rows = 0;
    int pixel_width = 0;
    int pixel_height = 0;

    bool operator==(const WindowSize&) const = default;
};

// One way of drawing the raster in a terminal (block symbols, or real pixels where the
// terminal has them). It only makes bytes; the terminal platform writes them.
class FramePresenter {
public:
    virtual ~FramePresenter() = default;

    // The bytes that bring the window up to date with the picture, centred in the window,
    // or a short notice where the window is too small for any picture.
    virtual std::string frame(const IndexedImage& picture, const WindowSize& window) = 0;
    // The screen has been cleared: the next frame draws everything again.
    virtual void screen_cleared() = 0;
    // The row of cells right below the picture, where the window has one to spare for a line
    // of text; none where it has not, or where no picture fits.
    virtual std::optional<int> spare_row_below(const WindowSize& window) const = 0;
};

}  // namespace korvane
