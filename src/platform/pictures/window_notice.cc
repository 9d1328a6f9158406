#include "platform/pictures/window_notice.hh"

#include "base/console_sink.hh"

namespace korvane {

namespace {

constexpr std::string_view too_small = "Window too small for the plot";

// The text where it fits, in the middle of the row.
std::string centred(std::string_view text, int row, int columns)
{
    const std::string_view shown = text.substr(0, static_cast<size_t>(columns));
    return cursor_to(row, (columns - static_cast<int>(shown.size())) / 2) + std::string(shown);
}

}  // namespace

std::string cursor_to(int row, int column)
{
    return format_text("\033[%d;%dH", row + 1, column + 1);  // cursor to the 1-based row and column
}

std::string window_notice(const WindowSize& window)
{
    if (window.columns <= 0 || window.rows <= 0)
        return {};
    return centred(too_small, window.rows / 2, window.columns);
}

std::string hint_line(std::string_view text, int row, int columns)
{
    if (columns <= 0)
        return {};
    return cursor_to(row, 0) + "\033[2K"  // erase the line
           + "\033[2m"                    // faint
           + centred(text, row, columns) + "\033[0m";  // attributes back to the default
}

}  // namespace korvane
