#include "platform/headless_platform.hh"

#include <unistd.h>

#include <cerrno>

namespace korvane {

HeadlessPlatform::HeadlessPlatform() : m_keys(STDIN_FILENO) {}

void HeadlessPlatform::write(std::string_view text)
{
    // A reader that has gone away loses the text; the run itself goes on to its end.
    while (!text.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

video_config HeadlessPlatform::query_video_config()
{
    switch (m_mode) {
    case vga_mode:
        return {640, 480, vga_mode};
    case ega_mode:
        return {640, 350, ega_mode};
    default:
        return {720, 400, text_mode};
    }
}

int16_t HeadlessPlatform::set_video_mode(int16_t mode)
{
    if (mode != text_mode && mode != vga_mode && mode != ega_mode)
        return 0;
    m_mode = mode;
    return 1;
}

std::time_t HeadlessPlatform::calendar_seconds()
{
    return std::time(nullptr);
}

}  // namespace korvane
