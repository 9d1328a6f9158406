#pragma once

#include <memory>

#include "platform/platform.hh"

namespace korvane {

// The terminal when standard input and output are both terminals, else the headless platform.
std::unique_ptr<Platform> open_platform();

}  // namespace korvane
