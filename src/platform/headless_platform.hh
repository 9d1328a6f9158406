#pragma once

#include "platform/keys/key_input.hh"
#include "platform/platform.hh"

namespace korvane {

// For pipes and scripts: keys come from standard input, text goes to standard output, and
// the graphics modes keep the raster in memory with nothing shown.
class HeadlessPlatform final : public Platform {
public:
    HeadlessPlatform();

    void write(std::string_view text) override;
    uint8_t read_char() override { return m_keys.read_char(); }
    bool key_waiting() override { return m_keys.key_waiting(); }
    video_config query_video_config() override;
    int16_t set_video_mode(int16_t mode) override;
    void clear_screen() override {}
    std::time_t calendar_seconds() override;
    void show_picture(const IndexedImage&) override {}
    void tick() override {}
    void show_hint(Hint) override {}
    bool output_failed() const override { return m_output_failed; }

private:
    KeyInput m_keys;
    int16_t m_mode = text_mode;
    bool m_output_failed = false;
};

}  // namespace korvane
