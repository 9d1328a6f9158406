/*
 * Draws a run's progress on one line of standard error, going back to the line's start for each
 * redraw. The timed form works out its text and passes it to the plain one, and one mutex keeps
 * draws and clears from mixing.
 */
#include "app/progress_bar.hh"

#include <algorithm>
#include <cstdio>

#include "base/console_sink.hh"

namespace korvane {

ProgressBar::ProgressBar(bool shown) : m_shown(shown) {}

ProgressBar::~ProgressBar()
{
    clear();
}

void ProgressBar::show(double share, const std::string& after)
{
    if (!m_shown)
        return;
    const std::scoped_lock lock(m_mutex);
    const Clock::time_point now = Clock::now();
    // The first draw, or the first after a clear, does not wait.
    if (m_drawn && now - m_last < std::chrono::milliseconds(100))
        return;
    m_last = now;
    m_drawn = true;
    constexpr int width = 30;
    // Keeps filled within 0..30, so that width - filled cannot go below zero.
    share = std::clamp(share, 0.0, 1.0);
    const int filled = static_cast<int>(share * width);
    std::fprintf(stderr, "\r[%s%s] %3d%%  %s", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(width - filled), '.').c_str(), static_cast<int>(share * 100),
                 after.c_str());
    std::fflush(stderr);
}

void ProgressBar::show_with_time_left(double share)
{
    const std::chrono::duration<double> spent = Clock::now() - m_started;
    std::string left;
    if (share > 0) {
        // With 0.25 done in 10 s, 10 * 0.75 / 0.25 gives 30 s.
        const auto seconds = static_cast<long>(spent.count() * (1 - share) / share);
        left = format_text("%ld:%02ld left", seconds / 60, seconds % 60);
    }
    show(share, left);
}

void ProgressBar::clear()
{
    const std::scoped_lock lock(m_mutex);
    if (!m_drawn)
        return;
    std::fprintf(stderr, "\r\033[K");  // the line as it was
    std::fflush(stderr);
    m_drawn = false;
}

}  // namespace korvane
