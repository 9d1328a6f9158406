/*
 * Follows the left button from press to release in whole cells and makes a click or a box of it,
 * while right presses and wheel steps give their action at once. m_pressed lasts from press to
 * release, and m_dragged_to is set once the pointer has left the pressed cell. box() reads the
 * same two cells in between, measured in the area that came with the latest event.
 */
#include "explore/pointer_gestures.hh"

#include <algorithm>

namespace korvane {

namespace {

// A place in cells from the area's first cell, in the picture's pixels, whose centres lie on
// whole numbers; held within the picture.
long double pixel_at(long double cells_in, int cell_pixels, int pixels)
{
    // With cells of 8 pixels, 2 cells in is 15.5, the edge between pixels 15 and 16, and 2.5 cells
    // in is the centre, 19.5. The minimum matters where the last cell reaches past the picture: 10
    // such cells over 78 pixels end at 77.5, not 79.5.
    return std::min(cells_in * cell_pixels, static_cast<long double>(pixels)) - 0.5L;
}

bool inside(const ScreenArea& area, int column, int row)
{
    return column >= area.column && column < area.column + area.columns && row >= area.row &&
           row < area.row + area.rows;
}

}  // namespace

std::optional<Action> PointerGestures::take(const MouseEvent& event, const ScreenArea& area)
{
    using Kind = MouseEvent::Kind;
    using Button = MouseEvent::Button;
    m_area = area;
    if (area.columns <= 0 || area.rows <= 0)
        return std::nullopt;
    const bool over_picture = inside(area, event.column, event.row);
    // Relative to the area, and held within it, so that a drag may end beyond the picture.
    const Cell cell{std::clamp(event.column - area.column, 0, area.columns - 1),
                    std::clamp(event.row - area.row, 0, area.rows - 1)};
    const auto centre = [&](Cell at) {
        return PicturePoint{pixel_at(at.column + 0.5L, area.cell.width, area.picture.width),
                            pixel_at(at.row + 0.5L, area.cell.height, area.picture.height)};
    };
    // Not updated outside the picture, so pointer() keeps the last place within it.
    if (over_picture)
        m_pointer = centre(cell);

    switch (event.kind) {
    case Kind::press:
        if (!over_picture)
            return std::nullopt;
        if (event.button == Button::left) {
            m_pressed = cell;
            m_dragged_to.reset();
        } else if (event.button == Button::right) {
            return Action{Command::zoom_to, centre(cell), 0.5L};
        }
        return std::nullopt;
    case Kind::motion:
        // Movement within the pressed cell is no drag, so an unsteady click stays a click.
        if (m_pressed && event.button == Button::left && cell != *m_pressed)
            m_dragged_to = cell;
        return std::nullopt;
    case Kind::release: {
        if (!m_pressed)
            return std::nullopt;
        const Cell from = *m_pressed;
        m_pressed.reset();
        const bool dragged = m_dragged_to.has_value();
        m_dragged_to.reset();
        // A drag brought back to its first cell counts as a click too.
        if (!dragged || cell == from)
            return Action{Command::zoom_to, centre(from), 2};
        const Box drawn = box_between(from, cell);
        return Action{Command::box, drawn.corner, drawn.other};
    }
    case Kind::wheel_up:
    case Kind::wheel_down:
        if (!over_picture)
            return std::nullopt;
        return Action{Command::zoom_about, centre(cell), event.kind == Kind::wheel_up ? wheel_factor : 1 / wheel_factor};
    }
    return std::nullopt;
}

std::optional<PointerGestures::Box> PointerGestures::box() const
{
    if (!m_pressed || !m_dragged_to)
        return std::nullopt;
    return box_between(*m_pressed, *m_dragged_to);
}

// From the outer edges of one cell to those of the other.
PointerGestures::Box PointerGestures::box_between(Cell from, Cell to) const
{
    const auto x = [&](int cells_in) { return pixel_at(cells_in, m_area.cell.width, m_area.picture.width); };
    const auto y = [&](int cells_in) { return pixel_at(cells_in, m_area.cell.height, m_area.picture.height); };
    // The + 1 takes in the whole of the farther cell: cells 3 and 1, 8 pixels wide, give 7.5 to
    // 31.5 whichever was pressed first.
    return Box{PicturePoint{x(std::min(from.column, to.column)), y(std::min(from.row, to.row))},
               PicturePoint{x(std::max(from.column, to.column) + 1), y(std::max(from.row, to.row) + 1)}};
}

}  // namespace korvane
