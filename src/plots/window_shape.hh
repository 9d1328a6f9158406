#pragma once

#include <cstdint>

#include "plots/free_view.hh"

namespace korvane {

// A window before the picture's size is known: one made for the classic 4:3 screen (a
// preset's, or the whole Julia set's), or one given to be drawn as it is.
struct AskedWindow {
    FreeWindow window;
    bool classic = false;
};

// The window of a Julia set that has none of its own, as the classic screen would show it:
// centred on 0, wide enough for the whole set (every connected one lies within 2 of 0).
inline constexpr AskedWindow whole_julia_set{FreeWindow{-2, 2, -1.5L, 1.5L}, true};

// A preset plot's window.
AskedWindow preset_window(int16_t preset);

// The window drawn at this size. A classic one at a size whose shape differs from 4:3 by more
// than a pixel is widened about its centre by the ratio of the two shapes, the short side
// growing, so that it looks as it does on the classic screen; at 640x480 it is left exactly
// as it is. One given is drawn as given.
FreeWindow window_at(const AskedWindow& asked, PixelSize size);

// Whether the window has the picture's shape within a pixel, so that its pixels are square.
bool has_square_pixels(const FreeWindow& window, PixelSize size);

}  // namespace korvane
