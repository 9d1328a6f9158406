#pragma once

#include <memory>

#include "platform/explore_screen.hh"
#include "platform/platform.hh"

namespace korvane {

// The terminal when standard input and output are both terminals, else the headless platform.
std::unique_ptr<Platform> open_platform();

// The explorer's terminal; none unless standard input and output are both terminals.
std::unique_ptr<ExploreScreen> open_explore_screen();

}  // namespace korvane
