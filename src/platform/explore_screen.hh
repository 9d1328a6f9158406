#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/indexed_image.hh"
#include "base/input_event.hh"
#include "base/screen_area.hh"

namespace korvane {

// What the explorer needs of a terminal: a picture that fills the window at its own pixel
// size, the status under it, and keys and the mouse.
class ExploreScreen {
public:
    using Clock = std::chrono::steady_clock;
    // The rows kept for the status under the picture, whatever it says, so that the picture
    // keeps its size while the status grows and shrinks.
    static constexpr int status_rows = 2;

    virtual ~ExploreScreen() = default;

    // Where the picture goes and the size to trace it at, as the window now is; no columns
    // where the window is too small for any.
    virtual ScreenArea picture_area() = 0;
    // The next key or mouse event, waiting at most `longest` for one; none when the time is up
    // or the wait was woken (by wake(), a resize, or a return from a stop).
    virtual std::optional<InputEvent> next_event(std::chrono::milliseconds longest) = 0;
    // Ends a wait for an event; from any thread.
    virtual void wake() = 0;
    // Brings the area last given up to date with the picture (only what changed is sent) and
    // the status's lines under it, at most status_rows: at once, or only where a frame is due
    // while the picture grows (ten a second, fewer where frames are costly). When the next
    // frame is due.
    virtual Clock::time_point present(const IndexedImage& picture, const std::vector<std::string>& status,
                                      bool at_once) = 0;
    // Lines of text over the picture, until the next present, which draws it all again.
    virtual void show_text(const std::vector<std::string>& lines) = 0;
};

}  // namespace korvane
