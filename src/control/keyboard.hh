#pragma once

#include "control/run_state.hh"

namespace korvane {

class Platform;

// The one key-reading operation and the F10 exit tested after it.
class Keyboard {
public:
    Keyboard(Platform& platform, RunState& state) : m_platform(platform), m_state(state) {}

    // Waits for a key and sets key_code: its character, or 256 + its scan code.
    void read_key();
    // F10 restores the saved video mode and ends the program; anything else returns.
    void check_exit_key();

private:
    Platform& m_platform;
    RunState& m_state;
};

}  // namespace korvane
