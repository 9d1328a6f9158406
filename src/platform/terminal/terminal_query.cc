/*
 * Asks the terminal what it can show and gathers the replies until they are complete or the time
 * is up. The environment and the window's own pixel size decide which queries go out, and
 * TerminalReplies parts the incoming bytes into answers and typed keys. A cell size worked out
 * from the window takes precedence over a reported one.
 */
#include "platform/terminal/terminal_query.hh"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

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
    // Whole pixels, rounded down: 1280 across 80 columns gives 16. Pixel fields left at 0 give 0,
    // which the caller takes as unknown.
    return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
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

TerminalQuery query_terminal(int input_fd, int output_fd, const TerminalEnvironment& environment,
                             std::chrono::milliseconds patience)
{
    using Clock = std::chrono::steady_clock;
    TerminalReplies replies;
    const PixelSize window_cell = cell_of_window(output_fd);
    const bool cell_known = window_cell.width > 0 && window_cell.height > 0;

    if (write_all(output_fd, terminal_queries(!environment.multiplexer, !cell_known))) {
        // One deadline covers all the reads, so bytes that trickle in cannot prolong the wait.
        const Clock::time_point deadline = Clock::now() + patience;
        while (!replies.complete()) {
            const Clock::time_point now = Clock::now();
            if (now >= deadline)
                break;
            // Rounded up, so that 0.4 ms left waits 1 ms; a timeout of 0 would make the loop spin
            // until the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            pollfd input{input_fd, POLLIN, 0};
            const int ready = ::poll(&input, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                break;
            if (ready == 0)
                continue;
            char bytes[256];
            const ssize_t n = ::read(input_fd, bytes, sizeof bytes);
            if (n <= 0) {
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                break;  // end of input: the key input finds it too
            }
            replies.feed(std::string_view(bytes, static_cast<size_t>(n)));
        }
    }
    // Must come before take_keys, or the bytes of an unfinished sequence would be missing from the
    // keys.
    replies.finish();

    TerminalQuery query{replies.answers(), replies.take_keys()};
    if (cell_known)
        query.answers.cell = window_cell;
    return query;
}

}  // namespace korvane
