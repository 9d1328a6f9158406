#include "platform/open_platform.hh"

#include <csignal>

#include "platform/headless_platform.hh"

namespace korvane {

std::unique_ptr<Platform> open_platform()
{
    // A reader that goes away early makes writes fail, not the program die.
    std::signal(SIGPIPE, SIG_IGN);
    return std::make_unique<HeadlessPlatform>();
}

}  // namespace korvane
