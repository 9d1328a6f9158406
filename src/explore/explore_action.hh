#pragma once

#include <cstdint>

#include "explore/explore_view.hh"

namespace korvane {

// What a key or a gesture of the mouse asks the explorer to do.
enum class Command : uint8_t {
    none,
    pan_left,
    pan_right,
    pan_up,
    pan_down,
    zoom_in,      // by 2 at the centre
    zoom_out,
    zoom_to,      // by factor, centred on point afterwards
    zoom_about,   // by factor, point staying where it is
    box,          // to the box from point to other
    limit_down,
    limit_up,
    toggle_colors,
    next_palette,
    more_bands,
    fewer_bands,
    toggle_scan,
    toggle_difference,
    julia,        // the Julia set of the point under point (or of the centre), and back
    back,
    next_preset,
    previous_preset,
    save,
    write_command,
    help,
    quit,
};

struct Action {
    constexpr Action(Command what = Command::none) : command(what) {}  // NOLINT: a command alone is an action
    constexpr Action(Command what, PicturePoint where, long double by = 2)
        : command(what), point(where), factor(by), at_point(true)
    {
    }
    constexpr Action(Command what, PicturePoint corner, PicturePoint other_corner)
        : command(what), point(corner), other(other_corner), at_point(true)
    {
    }

    Command command;
    PicturePoint point;
    PicturePoint other;
    long double factor = 2;
    bool at_point = false;  // point is the pointer's; without it julia takes the centre

    bool operator==(const Action&) const = default;
};

// Whether the action chooses a new view (and so abandons the one being traced).
bool changes_view(Command command);

}  // namespace korvane
