#include "platform/explore_terminal.hh"

#include "base/signal_answers.hh"
#include "platform/pictures/window_notice.hh"
#include "platform/terminal_window.hh"

namespace korvane {

ExploreTerminal::ExploreTerminal(int input_fd, int output_fd)
    : m_output_fd(output_fd), m_session(input_fd, output_fd, TerminalSession::SuspendKey::stops), m_keys(input_fd, m_signals.wake_fd()),
      m_output(ask_picture_output(output_fd, m_keys))
{
    m_session.report_mouse();
    m_session.enter_alternate_screen(m_output.teardown);
    m_window = current_window(m_output_fd, m_output.cell);
    clear();
}

void ExploreTerminal::clear()
{
    m_session.write("\033[2J");  // clear the screen
    m_output.presenter->screen_cleared();
    m_status.clear();
    m_text.clear();
    m_notice_shown = false;
    m_pacer.restart(Clock::now());
}

// A new window is drawn again from nothing; a screen made anew after a stop gets back what it
// showed.
ScreenArea ExploreTerminal::picture_area()
{
    const WindowSize window = current_window(m_output_fd, m_output.cell);
    const bool continued = m_signals.take_continued();
    if (window != m_window) {
        m_window = window;
        clear();
    } else if (continued) {
        redraw();
    }
    m_area = m_output.presenter->filling_area(window, status_rows);
    return m_area;
}

// The picture as last drawn, its status line, and the text over it or the notice in its place.
void ExploreTerminal::redraw()
{
    std::string bytes = "\033[2J";  // clear the screen: it may hold what the shell wrote
    {
        // The library's worker threads are started in here: they must never take these signals.
        DeferredSignals deferred;
        bytes += m_output.presenter->redraw(m_area);
    }
    bytes += status_bytes(m_status);
    if (m_notice_shown)
        bytes += window_notice(m_window);
    if (!m_text.empty()) {
        bytes += text_bytes(m_text);
        m_output.presenter->screen_cleared();  // as after show_text
    }
    m_session.write(bytes);
}

std::string ExploreTerminal::status_bytes(const std::vector<std::string>& status) const
{
    std::string bytes;
    for (int line = 0; line < status_rows; ++line) {
        const int row = m_area.row + m_area.rows + line;
        if (row >= m_window.rows)
            break;
        bytes += cursor_to(row, 0) + "\033[2K";  // erase the line
        if (line < static_cast<int>(status.size()))
            bytes += status[static_cast<size_t>(line)].substr(0, static_cast<size_t>(m_window.columns));
    }
    return bytes;
}

std::string ExploreTerminal::text_bytes(const std::vector<std::string>& lines) const
{
    std::string bytes;
    for (size_t i = 0; i < lines.size() && static_cast<int>(i) < m_window.rows; ++i)
        bytes += cursor_to(static_cast<int>(i), 0) + "\033[2K" + lines[i].substr(0, static_cast<size_t>(m_window.columns));
    return bytes;
}

std::optional<InputEvent> ExploreTerminal::next_event(std::chrono::milliseconds longest)
{
    // An event already queued is given without waiting.
    if (std::optional<InputEvent> event = m_keys.take_event())
        return event;
    if (m_keys.wait_for_event(longest) == KeyInput::Wait::woken)
        m_signals.drain();
    return m_keys.take_event();
}

ExploreScreen::Clock::time_point ExploreTerminal::present(const IndexedImage& picture,
                                                          const std::vector<std::string>& status, bool at_once)
{
    const Clock::time_point start = Clock::now();
    if (!at_once && !m_pacer.due(start))
        return m_pacer.next();
    if (m_area.columns <= 0) {
        if (!m_notice_shown)
            m_session.write(window_notice(m_window));
        m_notice_shown = true;
        return start + FramePacer::interval;
    }
    std::string bytes;
    {
        // The library's worker threads are started in here: they must never take these signals.
        DeferredSignals deferred;
        bytes = m_output.presenter->frame_in(picture, m_area);
    }
    // Text over the picture may have covered the status too.
    if (status != m_status || !m_text.empty()) {
        m_status = status;
        bytes += status_bytes(status);
    }
    m_text.clear();  // drawn over
    m_session.write(bytes);
    m_pacer.presented(start, Clock::now());
    return m_pacer.next();
}

void ExploreTerminal::show_text(const std::vector<std::string>& lines)
{
    m_text = lines;
    m_session.write(text_bytes(lines));
    // What stood there is gone: the next frame draws everything.
    m_output.presenter->screen_cleared();
}

}  // namespace korvane
