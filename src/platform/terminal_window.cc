/*
 * Measures the terminal's window and picks the way pictures are shown, from the environment and
 * the terminal's own answers.
 */
#include "platform/terminal_window.hh"

#include <sys/ioctl.h>
#include <unistd.h>

#include "files/write_all.hh"
#include "platform/terminal/terminal_query.hh"

namespace korvane {

namespace {
constexpr WindowSize fallback_window{80, 24, 0, 0};
}

WindowSize current_window(int output_fd, PixelSize cell)
{
    winsize size{};
    // Zero columns or rows count as no answer, just as a failed call does.
    if (::ioctl(output_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return fallback_window;
    WindowSize window{size.ws_col, size.ws_row, {size.ws_xpixel, size.ws_ypixel}};
    // One missing side makes the area zero; both are then derived from the cell, never one
    // reported and one derived.
    if (window.pixels.area() == 0)
        window.pixels = {pixels_of_cells(window.columns, cell.width), pixels_of_cells(window.rows, cell.height)};
    return window;
}

PictureOutput ask_picture_output(int output_fd, KeyInput& keys)
{
    const TerminalEnvironment environment = TerminalEnvironment::current();
    write_all(STDERR_FILENO, graphics_choice_warning(environment));
    return choose_picture_output(query_terminal(keys, output_fd, environment), environment);
}

}  // namespace korvane
