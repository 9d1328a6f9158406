#pragma once

#include "base/pixel_size.hh"
#include "platform/keys/key_input.hh"
#include "platform/pictures/frame_presenter.hh"
#include "platform/pictures/picture_output.hh"

namespace korvane {

// The window of the terminal on output_fd: its cells, and its pixels, from the cell size where
// the window does not give them.
WindowSize current_window(int output_fd, PixelSize cell);

// Asks the terminal on output_fd what it can show and reads its answers from `keys` before any
// key is read, so that its replies are not taken for keys; the keys typed meanwhile stay
// there. A KORVANE_GRAPHICS that names no way of showing a picture is warned about on
// standard error.
PictureOutput ask_picture_output(int output_fd, KeyInput& keys);

}  // namespace korvane
