#pragma once

#include <cstdint>
#include <ctime>

#include "platform/platform.hh"
#include "plots/preset_table.hh"

namespace korvane {

// Key codes: a character 1..255, or 256 + the PC scan code of a key without one.
inline constexpr uint16_t key_f1 = 256 + 59;
inline constexpr uint16_t key_f2 = 256 + 60;
inline constexpr uint16_t key_f10 = 256 + 68;
inline constexpr uint16_t key_up = 256 + 72;
inline constexpr uint16_t key_left = 256 + 75;
inline constexpr uint16_t key_right = 256 + 77;
inline constexpr uint16_t key_down = 256 + 80;
inline constexpr uint16_t key_alt_p = 256 + 25;
inline constexpr uint16_t key_enter = 13;
inline constexpr uint16_t key_line_feed = 10;

// The state of the one run the program makes.
struct RunState {
    PlotChoice plot;
    uint16_t key_code = 0;
    std::time_t start_time = 0;
    std::time_t end_time = 0;
    int16_t plot_completed = 0;
    video_config saved_video_config;
};

}  // namespace korvane
