#pragma once

#include <cstdint>
#include <ctime>

#include "base/key_codes.hh"
#include "platform/platform.hh"
#include "plots/preset_table.hh"

namespace korvane {

// The state of the one run the program makes.
struct RunState {
    PlotChoice plot;
    KeyCode key_code = 0;
    std::time_t start_time = 0;
    std::time_t end_time = 0;
    int16_t plot_completed = 0;
    video_config saved_video_config;
};

}  // namespace korvane
