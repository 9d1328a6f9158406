#include "platform/pictures/window_notice.hh"

#include <string_view>

#include "base/console_sink.hh"

namespace korvane {

namespace {
constexpr std::string_view too_small = "Window too small for the plot";
}

std::string cursor_to(int row, int column)
{
    return format_text("\033[%d;%dH", row + 1, column + 1);  // cursor to the 1-based row and column
}

std::string window_notice(const WindowSize& window)
{
    if (window.columns <= 0 || window.rows <= 0)
        return {};
    const std::string_view text = too_small.substr(0, static_cast<size_t>(window.columns));
    return cursor_to(window.rows / 2, (window.columns - static_cast<int>(text.size())) / 2) + std::string(text);
}

}  // namespace korvane
