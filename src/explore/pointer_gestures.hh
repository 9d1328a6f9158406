#pragma once

#include <optional>

#include "base/input_event.hh"
#include "base/screen_area.hh"
#include "explore/explore_action.hh"

namespace korvane {

// Turns what the mouse does over the picture into actions: a click zooms in by 2 centred on
// its point, a right click zooms out so, the wheel zooms about the pointer, and a drag draws
// a box that is zoomed to on release. Pure: the picture's place comes with each event.
class PointerGestures {
public:
    static constexpr long double wheel_factor = 1.41421356237309504880L;  // two steps zoom by 2

    std::optional<Action> take(const MouseEvent& event, const ScreenArea& area);

    // Where the pointer was last seen over the picture.
    std::optional<PicturePoint> pointer() const { return m_pointer; }
    // The box being drawn, corner to corner, while a drag goes on.
    struct Box {
        PicturePoint corner;
        PicturePoint other;
    };
    std::optional<Box> box() const;

private:
    struct Cell {
        int column = 0;
        int row = 0;
        bool operator==(const Cell&) const = default;
    };

    Box box_between(Cell from, Cell to) const;

    std::optional<Cell> m_pressed;
    std::optional<Cell> m_dragged_to;
    std::optional<PicturePoint> m_pointer;
    ScreenArea m_area;
};

}  // namespace korvane
