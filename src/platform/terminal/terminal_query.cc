#include "platform/terminal/terminal_query.hh"

#include <sys/ioctl.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "files/write_all.hh"

namespace korvane {

namespace {

std::string_view variable(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable reads the same as an empty one.
    return value ? value : "";
}

// The cell size from the window's pixels, where the terminal fills them in.
PixelSize cell_of_window(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return {};
    return {uint32_t{size.ws_xpixel} / size.ws_col, uint32_t{size.ws_ypixel} / size.ws_row};
}

}  // namespace

TerminalEnvironment TerminalEnvironment::current()
{
    const std::string_view term = variable("TERM");
    const std::string_view colorterm = variable("COLORTERM");
    TerminalEnvironment environment;
    environment.multiplexer = !variable("TMUX").empty() || term.starts_with("screen") || term.starts_with("tmux");
    environment.truecolor = colorterm == "truecolor" || colorterm == "24bit";
    environment.graphics = variable("KORVANE_GRAPHICS");
    return environment;
}

std::string terminal_queries(bool ask_kitty, bool ask_cell_size)
{
    std::string queries;
    if (ask_kitty)
        queries += "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\";  // kitty graphics: may we send a 1x1 RGB image?
    if (ask_cell_size)
        queries += "\033[16t";  // report the cell size in pixels
    queries += "\033[?1;1;0S";  // report the number of sixel colour registers
    queries += "\033[?2;1;0S";  // report the largest sixel image
    queries += "\033[c";        // primary device attributes
    return queries;
}

TerminalAnswers query_terminal(KeyInput& input, int output_fd, const TerminalEnvironment& environment,
                               std::chrono::milliseconds patience)
{
    TerminalAnswers answers;
    const PixelSize window_cell = cell_of_window(output_fd);
    const bool cell_known = window_cell.width > 0 && window_cell.height > 0;

    if (write_all(output_fd, terminal_queries(!environment.multiplexer, !cell_known))) {
        const KeyInput::Clock::time_point deadline = KeyInput::Clock::now() + patience;
        while (!answers.complete()) {
            const std::vector<TerminalReply> replies = input.wait_for_replies(deadline);
            if (replies.empty())
                break;  // the time is up, or the input has ended
            for (const TerminalReply& reply : replies)
                answers.add(reply);
        }
    }
    if (cell_known)
        answers.cell = window_cell;
    return answers;
}

}  // namespace korvane
