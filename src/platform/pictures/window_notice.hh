#pragma once

#include <string>
#include <string_view>

#include "platform/pictures/frame_presenter.hh"

namespace korvane {

// What a window too small for any picture shows instead, centred; nothing in a window of no
// cells.
std::string window_notice(const WindowSize& window);

// One line of quiet text centred on a row of its own, cut to the window's width; what stood
// on the row before is wiped.
std::string hint_line(std::string_view text, int row, int columns);

// The cursor to a 0-based row and column.
std::string cursor_to(int row, int column);

}  // namespace korvane
