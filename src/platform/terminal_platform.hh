#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "platform/keys/key_input.hh"
#include "platform/pictures/frame_pacer.hh"
#include "platform/pictures/frame_presenter.hh"
#include "platform/pictures/picture_output.hh"
#include "platform/platform.hh"
#include "platform/terminal/terminal_session.hh"
#include "platform/terminal/terminal_signals.hh"

namespace korvane {

// The real terminal: keys in raw mode, the text pages on the normal screen, the graphics
// modes on the alternate screen with the raster drawn live, and the terminal given back on
// every way out.
class TerminalPlatform final : public Platform {
public:
    TerminalPlatform();

    void write(std::string_view text) override;
    uint8_t read_char() override;
    bool key_waiting() override { return m_keys.key_waiting(); }
    video_config query_video_config() override;
    int16_t set_video_mode(int16_t mode) override;
    void clear_screen() override;
    std::time_t calendar_seconds() override;
    void show_picture(const IndexedImage& picture) override { m_picture = picture; }
    void tick() override;
    void show_hint(Hint hint) override;

private:
    using Clock = FramePacer::Clock;

    bool graphics_on() const { return m_mode != text_mode; }
    WindowSize window_size() const;
    void present();
    void draw_hint(const WindowSize& window);

    TerminalSignals m_signals;  // first, so that no signal finds the terminal changed and unguarded
    TerminalSession m_session;
    KeyInput m_keys;
    PictureOutput m_output;
    IndexedImage m_picture;  // empty until a plot is set up
    int16_t m_mode = text_mode;
    WindowSize m_window;
    std::optional<Hint> m_hint;
    bool m_hint_drawn = false;  // since the screen was last cleared
    FramePacer m_pacer;  // often enough to watch the plot grow, seldom enough to leave it the time
};

}  // namespace korvane
