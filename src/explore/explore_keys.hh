#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/key_codes.hh"
#include "explore/explore_action.hh"

namespace korvane {

// A key and what it does; its name as the README and the man page list it, or none for a key
// they leave out (= is + without Shift).
struct KeyBinding {
    KeyCode key;
    Command command;
    std::string_view name;
};

// One line of the explorer's keys: the keys as `?` names them, what it says they do (a further
// line after each '\n'), and each key with its command.
struct KeyRow {
    std::string_view shown;
    std::string_view meaning;
    std::vector<KeyBinding> keys;
};

// The explorer's keys, in the order `?` lists them: the one table that the keys are decoded by
// and that `?` shows.
const std::vector<KeyRow>& explore_keys();

// What a key does in the explorer; Command::none for a key that does nothing.
Command command_of_key(KeyCode key);

// What `?` shows: the keys, then the mouse.
std::vector<std::string> key_help_lines();

}  // namespace korvane
