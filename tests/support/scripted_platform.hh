#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.hh"

namespace korvane::testing {

// One key of a script: its key code (a character 1..255, or 256 + a scan code) and how many
// key_waiting() tests pass before it has arrived. A blocking read takes it at any time.
struct ScriptedKey {
    constexpr ScriptedKey(uint16_t code, long arrives_after = 0) : code(code), arrives_after(arrives_after) {}

    uint16_t code;
    long arrives_after;
};

// For a key that only a blocking read should meet: no key test ever sees it waiting.
inline constexpr long arrives_never = std::numeric_limits<long>::max();

// The machine of a whole-run test: keys from a script, the console captured as a transcript
// (screen clears, mode switches, bells and hints shown as <clear>, <mode 18>,
// <mode 16 failed>, <bell>, <hint scan>, <hint fill>, <hint end>), a clock that hands out
// set times, and video modes that can be made to fail.
// A program that keeps reading long after its script has run out (it ignores F10) gets a
// std::runtime_error instead of another key, so that such a fault fails a test, not hangs it.
class ScriptedPlatform final : public Platform {
public:
    explicit ScriptedPlatform(std::vector<ScriptedKey> keys = {}, int16_t start_mode = text_mode);

    // Successive calendar_seconds() calls get these times; the last one repeats.
    void set_clock(std::vector<std::time_t> times) { m_clock = std::move(times); }
    void make_mode_fail(int16_t mode) { m_failing_modes.insert(mode); }

    uint8_t read_char() override;
    bool key_waiting() override;
    video_config query_video_config() override;
    int16_t set_video_mode(int16_t mode) override;
    void clear_screen() override { m_transcript += "<clear>"; }
    std::time_t calendar_seconds() override;
    void show_picture(const IndexedImage& picture) override { m_shown = picture; }
    void tick() override { ++m_ticks; }
    void show_hint(Hint hint) override;
    void write(std::string_view text) override;

    const std::string& transcript() const { return m_transcript; }
    int16_t current_mode() const { return m_mode; }
    long ticks() const { return m_ticks; }
    long key_tests() const { return m_key_tests; }
    // Keys of the script that no read has taken yet.
    size_t keys_left() const { return m_keys.size() - m_next_key; }
    const IndexedImage& shown_picture() const { return m_shown; }

private:
    std::vector<ScriptedKey> m_keys;
    size_t m_next_key = 0;
    std::optional<uint8_t> m_scan_code;  // the second character of a key without one
    long m_reads_past_script = 0;
    long m_key_tests = 0;

    std::string m_transcript;
    int16_t m_mode;
    std::set<int16_t> m_failing_modes;
    std::vector<std::time_t> m_clock;
    size_t m_clock_reads = 0;
    long m_ticks = 0;
    IndexedImage m_shown;
};

}  // namespace korvane::testing
