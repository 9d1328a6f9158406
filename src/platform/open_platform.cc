#include "platform/open_platform.hh"

#include <unistd.h>

#include <csignal>

#include "platform/headless_platform.hh"
#include "platform/terminal_platform.hh"

namespace korvane {

std::unique_ptr<Platform> open_platform()
{
    // A reader that goes away early makes writes fail, not the program die.
    std::signal(SIGPIPE, SIG_IGN);
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO))
        return std::make_unique<TerminalPlatform>();
    return std::make_unique<HeadlessPlatform>();
}

}  // namespace korvane
