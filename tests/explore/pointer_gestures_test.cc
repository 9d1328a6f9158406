/*
 * Feeds made-up mouse events, in screen cells, to PointerGestures and checks the answers in
 * picture pixels. The table test gives each case a fresh object, expects nothing from the events
 * leading up to the last, and compares the last answer with the action wanted. The other test
 * keeps one object through a move, a press, a drag and a release, as the pointer and the box
 * depend on the events before. Expected positions are whole halves, which floating point holds
 * exactly, so they are compared with no tolerance.
 */
#include "explore/pointer_gestures.hh"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

using Kind = MouseEvent::Kind;
using Button = MouseEvent::Button;

// 20 x 10 cells from cell (2, 1), traced at 4 x 8 pixels a cell.
constexpr ScreenArea area{2, 1, 20, 10, {80, 80}, {4, 8}};

MouseEvent at(Kind kind, Button button, int column, int row)
{
    return MouseEvent{kind, button, column, row};
}

// Cell c of the area has its centre at pixel 4c + 1.5 across and 8r + 3.5 down.
TEST(PointerGestures, EachGestureGivesItsAction)
{
    struct Case {
        const char* name;
        std::vector<MouseEvent> events;
        std::optional<Action> action;  // of the last event; the others give none
    };
    // Columns and rows are the screen's, so the area's corner comes off first: column 5, row 3 is
    // cell (3, 2), with its centre at 13.5, 19.5. A box takes in the whole of both end cells: from
    // cell (4, 3) back to (1, 1) it runs from 4 x 1 - 0.5 = 3.5 to 4 x 4 + 3.5 = 19.5 across, and
    // from 7.5 to 31.5 down.
    const Case cases[] = {
        {"a click", {at(Kind::press, Button::left, 5, 3), at(Kind::release, Button::left, 5, 3)},
         Action{Command::zoom_to, PicturePoint{13.5L, 19.5L}, 2}},
        {"a click the terminal ends with no button", {at(Kind::press, Button::left, 2, 1), at(Kind::release, Button::none, 2, 1)},
         Action{Command::zoom_to, PicturePoint{1.5L, 3.5L}, 2}},
        {"a right click", {at(Kind::press, Button::right, 21, 10)}, Action{Command::zoom_to, PicturePoint{77.5L, 75.5L}, 0.5L}},
        {"the wheel up", {at(Kind::wheel_up, Button::none, 5, 3)},
         Action{Command::zoom_about, PicturePoint{13.5L, 19.5L}, PointerGestures::wheel_factor}},
        {"the wheel down", {at(Kind::wheel_down, Button::none, 5, 3)},
         Action{Command::zoom_about, PicturePoint{13.5L, 19.5L}, 1 / PointerGestures::wheel_factor}},
        {"a drag, corners either way round",
         {at(Kind::press, Button::left, 6, 4), at(Kind::motion, Button::left, 4, 3), at(Kind::motion, Button::left, 3, 2),
          at(Kind::release, Button::left, 3, 2)},
         Action{Command::box, PicturePoint{3.5L, 7.5L}, PicturePoint{19.5L, 31.5L}}},
        {"a drag that ends beyond the picture holds to its edge",
         {at(Kind::press, Button::left, 20, 9), at(Kind::motion, Button::left, 30, 20), at(Kind::release, Button::left, 30, 20)},
         Action{Command::box, PicturePoint{71.5L, 63.5L}, PicturePoint{79.5L, 79.5L}}},
        {"a drag back to where it began is a click",
         {at(Kind::press, Button::left, 5, 3), at(Kind::motion, Button::left, 6, 3), at(Kind::release, Button::left, 5, 3)},
         Action{Command::zoom_to, PicturePoint{13.5L, 19.5L}, 2}},
        {"a press beside the picture", {at(Kind::press, Button::left, 1, 3), at(Kind::release, Button::left, 1, 3)},
         std::nullopt},
        {"the wheel beside it", {at(Kind::wheel_up, Button::none, 5, 11)}, std::nullopt},
        {"a release with no press", {at(Kind::release, Button::left, 5, 3)}, std::nullopt},
        {"moves", {at(Kind::motion, Button::none, 5, 3)}, std::nullopt},
        {"the middle button", {at(Kind::press, Button::middle, 5, 3), at(Kind::release, Button::middle, 5, 3)},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so that a press one case leaves held cannot turn the next into a
        // drag.
        PointerGestures gestures;
        std::optional<Action> last;
        for (size_t i = 0; i < c.events.size(); ++i) {
            last = gestures.take(c.events[i], area);
            // A left click must act on its release, not on its press, or a drag could never begin.
            if (i + 1 < c.events.size()) {
                EXPECT_EQ(last, std::nullopt) << i;
            }
        }
        EXPECT_EQ(last, c.action);
    }
}

TEST(PointerGestures, ThePointerAndTheBoxFollowTheMouse)
{
    PointerGestures gestures;
    EXPECT_FALSE(gestures.pointer().has_value());
    gestures.take(at(Kind::motion, Button::none, 5, 3), area);
    ASSERT_TRUE(gestures.pointer().has_value());
    EXPECT_EQ(gestures.pointer()->x, 13.5L);
    gestures.take(at(Kind::motion, Button::none, 0, 0), area);
    EXPECT_EQ(gestures.pointer()->x, 13.5L) << "beside the picture the pointer stays where it was last seen";

    gestures.take(at(Kind::press, Button::left, 5, 3), area);
    EXPECT_FALSE(gestures.box().has_value());
    // Cells 3 to 5 across and 2 to 3 down: the left edge is 4 x 3 - 0.5 = 11.5, the bottom 8 x 3 +
    // 7.5 = 31.5.
    gestures.take(at(Kind::motion, Button::left, 7, 4), area);
    ASSERT_TRUE(gestures.box().has_value());
    EXPECT_EQ(gestures.box()->corner.x, 11.5L);
    EXPECT_EQ(gestures.box()->other.y, 31.5L);
    gestures.take(at(Kind::release, Button::left, 7, 4), area);
    EXPECT_FALSE(gestures.box().has_value());
}

}  // namespace
}  // namespace korvane
