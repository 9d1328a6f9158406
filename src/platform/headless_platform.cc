#include "platform/headless_platform.hh"

#include "files/write_all.hh"

#include <unistd.h>

namespace korvane {

HeadlessPlatform::HeadlessPlatform() : m_keys(STDIN_FILENO) {}

void HeadlessPlatform::write(std::string_view text)
{
    // After a failed write the rest is lost too, rather than written after a gap; the run
    // itself goes on to its end.
    if (!m_output_failed && !write_all(STDOUT_FILENO, text))
        m_output_failed = true;
}

video_config HeadlessPlatform::query_video_config()
{
    return config_of_mode(m_mode);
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
