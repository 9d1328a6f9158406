#include "platform/terminal_platform.hh"

#include <unistd.h>

#include "base/signal_answers.hh"
#include "platform/pictures/window_notice.hh"
#include "platform/terminal_window.hh"

namespace korvane {

namespace {

std::string_view hint_text(Hint hint)
{
    switch (hint) {
    case Hint::scan_ends_on_f10:
        return "Only F10 ends the scan, without a report";
    case Hint::key_fills_picture:
        return "Press a key to fill the picture, then another to end";
    case Hint::key_ends_run:
        return "Press a key to end the run";
    }
    return {};
}

}  // namespace

TerminalPlatform::TerminalPlatform()
    : m_session(STDIN_FILENO, STDOUT_FILENO),
      m_keys(STDIN_FILENO, m_signals.wake_fd()),
      m_output(ask_picture_output(STDOUT_FILENO, m_keys))
{
}

WindowSize TerminalPlatform::window_size() const
{
    return current_window(STDOUT_FILENO, m_output.cell);
}

void TerminalPlatform::write(std::string_view text)
{
    m_session.write(text);
}

// The picture is complete whenever the program waits, and follows the window while it does:
// a resize, or the return from a stop, wakes the wait.
uint8_t TerminalPlatform::read_char()
{
    while (graphics_on() && !m_keys.key_waiting()) {
        present();
        if (m_keys.wait_for_key())
            break;
        m_signals.drain();
    }
    return m_keys.read_char();
}

video_config TerminalPlatform::query_video_config()
{
    return config_of_mode(m_mode);
}

int16_t TerminalPlatform::set_video_mode(int16_t mode)
{
    m_hint.reset();
    switch (mode) {
    case text_mode:
        m_session.leave_alternate_screen();
        break;
    case vga_mode:
    case ega_mode:
        m_session.enter_alternate_screen(m_output.teardown);
        m_session.write("\033[2J");  // clear the screen: a mode starts blank
        m_output.presenter->screen_cleared();
        m_window = window_size();
        m_pacer.restart(Clock::now());
        break;
    default:
        return 0;
    }
    m_mode = mode;
    return 1;
}

void TerminalPlatform::clear_screen()
{
    m_session.write("\033[H"    // cursor home
                    "\033[2J");  // clear the screen
}

std::time_t TerminalPlatform::calendar_seconds()
{
    return std::time(nullptr);
}

void TerminalPlatform::tick()
{
    if (graphics_on() && m_pacer.due(Clock::now()))
        present();
}

void TerminalPlatform::present()
{
    if (m_picture.pixels.empty())
        return;
    const WindowSize window = window_size();
    if (m_signals.take_continued() || window != m_window) {
        m_window = window;
        m_session.write("\033[2J");  // clear the screen: the picture moves, or came back empty
        m_output.presenter->screen_cleared();
        m_hint_drawn = false;
    }
    const Clock::time_point start = Clock::now();
    std::string bytes;
    {
        // The library's worker threads are started in here: they must never take these signals.
        DeferredSignals deferred;
        bytes = m_output.presenter->frame(m_picture, window);
    }
    m_session.write(bytes);
    draw_hint(window);
    m_pacer.presented(start, Clock::now());
}

void TerminalPlatform::show_hint(Hint hint)
{
    m_hint = hint;
    m_hint_drawn = false;
}

// On the row below the picture, once after each change of hint or clear of the screen.
void TerminalPlatform::draw_hint(const WindowSize& window)
{
    if (!m_hint || m_hint_drawn)
        return;
    m_hint_drawn = true;
    if (const auto row = m_output.presenter->spare_row_below(window))
        m_session.write(hint_line(hint_text(*m_hint), *row, window.columns));
}

}  // namespace korvane
