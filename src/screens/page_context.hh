#pragma once

#include "control/keyboard.hh"
#include "control/run_state.hh"
#include "platform/platform.hh"

namespace korvane {

// What the text pages work with: the screen, the keyboard and the run state.
struct PageContext {
    Platform& platform;
    Keyboard& keyboard;
    RunState& state;
};

}  // namespace korvane
