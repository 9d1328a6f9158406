#pragma once

#include <cstdint>
#include <optional>

#include "base/key_codes.hh"

namespace korvane {

// What the mouse did, as a terminal with SGR mouse reporting tells it: at a character cell,
// counted from 0 at the top left.
struct MouseEvent {
    enum class Kind : uint8_t { press, release, motion, wheel_up, wheel_down };
    enum class Button : uint8_t { left, middle, right, none };

    Kind kind = Kind::press;
    Button button = Button::none;
    int column = 0;
    int row = 0;

    bool operator==(const MouseEvent&) const = default;
};

// One thing that came in: a key, or something the mouse did.
struct InputEvent {
    constexpr InputEvent(KeyCode pressed) : key(pressed) {}  // NOLINT: a key is an event as it is
    constexpr InputEvent(MouseEvent event) : mouse(event) {}  // NOLINT: so is what the mouse did

    KeyCode key = 0;  // 0 for the mouse
    std::optional<MouseEvent> mouse;

    bool operator==(const InputEvent&) const = default;
};

}  // namespace korvane
