#pragma once

#include "base/key_codes.hh"
#include "explore/explore_action.hh"

namespace korvane {

// What a key does in the explorer; Command::none for a key that does nothing.
Command command_of_key(KeyCode key);

}  // namespace korvane
