/*
 * Picks the implementation behind each interface by one shared test of standard input and output,
 * made afresh on every call.
 */
#include "platform/open_platform.hh"

#include <unistd.h>

#include "platform/explore_terminal.hh"
#include "platform/headless_platform.hh"
#include "platform/terminal_platform.hh"

namespace korvane {

namespace {

bool on_a_terminal()
{
    // Redirecting either one, as with output piped to a file, makes this false.
    return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

}  // namespace

std::unique_ptr<Platform> open_platform()
{
    if (on_a_terminal())
        return std::make_unique<TerminalPlatform>();
    return std::make_unique<HeadlessPlatform>();
}

std::unique_ptr<ExploreScreen> open_explore_screen()
{
    if (on_a_terminal())
        return std::make_unique<ExploreTerminal>();
    // Unlike open_platform() there is no fallback, so the caller must check for null.
    return nullptr;
}

}  // namespace korvane
