#pragma once

#include "platform/explore_screen.hh"
#include "platform/keys/key_input.hh"
#include "platform/pictures/frame_pacer.hh"
#include "platform/pictures/picture_output.hh"
#include "platform/terminal/terminal_session.hh"
#include "platform/terminal/terminal_signals.hh"

namespace korvane {

// The explorer in a real terminal: raw keys and SGR mouse reports, the alternate screen from
// start to end, and the terminal given back on every way out.
class ExploreTerminal final : public ExploreScreen {
public:
    // The terminal of standard input and output, or another (a pty, for measuring).
    explicit ExploreTerminal(int input_fd = 0, int output_fd = 1);

    ScreenArea picture_area() override;
    std::optional<InputEvent> next_event(std::chrono::milliseconds longest) override;
    void wake() override { m_signals.wake(); }
    Clock::time_point present(const IndexedImage& picture, const std::vector<std::string>& status,
                              bool at_once) override;
    void show_text(const std::vector<std::string>& lines) override;

private:
    void clear();
    void redraw();
    std::string status_bytes(const std::vector<std::string>& status) const;
    std::string text_bytes(const std::vector<std::string>& lines) const;

    int m_output_fd;
    TerminalSignals m_signals;  // first, so that no signal finds the terminal changed and unguarded
    TerminalSession m_session;
    KeyInput m_keys;
    PictureOutput m_output;
    // At least ten frames a second wherever a frame costs under 9 ms (a little more often, so
    // that late wake-ups never bring it under ten), and never more than a tenth of the time,
    // so that the tracer keeps its cores.
    FramePacer m_pacer{10, std::chrono::milliseconds{90}};
    WindowSize m_window;
    ScreenArea m_area;
    std::vector<std::string> m_status;  // as drawn; empty after a clear
    std::vector<std::string> m_text;    // shown over the picture, until the next frame
    bool m_notice_shown = false;
};

}  // namespace korvane
