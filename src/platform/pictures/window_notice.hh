#pragma once

#include <string>

#include "platform/pictures/frame_presenter.hh"

namespace korvane {

// What a window too small for any picture shows instead, centred; nothing in a window of no
// cells.
std::string window_notice(const WindowSize& window);

// The cursor to a 0-based row and column.
std::string cursor_to(int row, int column);

}  // namespace korvane
