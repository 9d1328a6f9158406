#pragma once

#include <cstdint>

namespace korvane {

// A key as the program stores it: 1..255 its character, 256 + its PC scan code otherwise.
using KeyCode = uint16_t;

constexpr KeyCode scan_key(uint8_t scan_code)
{
    return static_cast<KeyCode>(256 + scan_code);
}

// The PC keyboard's scan codes of the keys without a character that the program tests.
namespace scan_code {
inline constexpr uint8_t alt_p = 25;
inline constexpr uint8_t f1 = 59;
inline constexpr uint8_t f2 = 60;
inline constexpr uint8_t f10 = 68;
inline constexpr uint8_t up = 72;
inline constexpr uint8_t left = 75;
inline constexpr uint8_t right = 77;
inline constexpr uint8_t down = 80;
}  // namespace scan_code

inline constexpr KeyCode key_alt_p = scan_key(scan_code::alt_p);
inline constexpr KeyCode key_f1 = scan_key(scan_code::f1);
inline constexpr KeyCode key_f2 = scan_key(scan_code::f2);
inline constexpr KeyCode key_f10 = scan_key(scan_code::f10);
inline constexpr KeyCode key_up = scan_key(scan_code::up);
inline constexpr KeyCode key_left = scan_key(scan_code::left);
inline constexpr KeyCode key_right = scan_key(scan_code::right);
inline constexpr KeyCode key_down = scan_key(scan_code::down);
inline constexpr KeyCode key_enter = 13;
inline constexpr KeyCode key_escape = 27;
inline constexpr KeyCode key_line_feed = 10;

}  // namespace korvane
