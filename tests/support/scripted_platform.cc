/*
 * Feeds a program scripted keys and times and logs its output as one transcript. read_char and
 * key_waiting share the script position and the pending scan code, but only read_char moves them;
 * key_waiting just counts its calls. A mode switch that succeeds sets the mode that
 * query_video_config then describes.
 */
#include "support/scripted_platform.hh"

#include <algorithm>
#include <stdexcept>

namespace korvane::testing {

namespace {
constexpr uint8_t f10_scan_code = 68;
constexpr long reads_past_script_limit = 100;
}  // namespace

ScriptedPlatform::ScriptedPlatform(std::vector<ScriptedKey> keys, int16_t start_mode)
    : m_keys(std::move(keys)), m_mode(start_mode)
{
}

// The PC's form: a key without a character comes as 0 and then its scan code. Past the end
// of the script every read is F10, as at the end of real input.
uint8_t ScriptedPlatform::read_char()
{
    if (m_scan_code) {
        const uint8_t scan_code = *m_scan_code;
        m_scan_code.reset();
        return scan_code;
    }
    if (m_next_key == m_keys.size()) {
        // Counts F10 presses, not characters: 100 are handed out, two reads apiece, and the 101st
        // throws.
        if (++m_reads_past_script > reads_past_script_limit)
            throw std::runtime_error("the key script ran out long ago and F10 did not end the program");
        m_scan_code = f10_scan_code;
        return 0;
    }
    const uint16_t code = m_keys[m_next_key++].code;
    if (code < 256)
        return static_cast<uint8_t>(code);
    // Kept for the next read: code 324 gives 0 now and 68 then.
    m_scan_code = static_cast<uint8_t>(code - 256);
    return 0;
}

bool ScriptedPlatform::key_waiting()
{
    // The count covers the whole run, not the time since the last key. With arrives_after 2, the
    // first two tests say no and the third yes.
    const long tests_before = m_key_tests++;
    if (m_scan_code)
        return true;
    return m_next_key < m_keys.size() && tests_before >= m_keys[m_next_key].arrives_after;
}

video_config ScriptedPlatform::query_video_config()
{
    return config_of_mode(m_mode);
}

int16_t ScriptedPlatform::set_video_mode(int16_t mode)
{
    const std::string number = std::to_string(mode);
    if (m_failing_modes.count(mode) != 0) {
        m_transcript += "<mode " + number + " failed>";
        return 0;
    }
    m_transcript += "<mode " + number + ">";
    m_mode = mode;
    return 1;
}

void ScriptedPlatform::show_hint(Hint hint)
{
    switch (hint) {
    case Hint::scan_ends_on_f10:
        m_transcript += "<hint scan>";
        break;
    case Hint::key_fills_picture:
        m_transcript += "<hint fill>";
        break;
    case Hint::key_ends_run:
        m_transcript += "<hint end>";
        break;
    }
}

std::time_t ScriptedPlatform::calendar_seconds()
{
    if (m_clock.empty())
        return 0;
    // The index stops at the last entry: with two times, the third read gets the second again.
    return m_clock[std::min(m_clock_reads++, m_clock.size() - 1)];
}

void ScriptedPlatform::write(std::string_view text)
{
    for (const char c : text) {
        if (c == '\a')
            m_transcript += "<bell>";
        else
            m_transcript += c;
    }
}

}  // namespace korvane::testing
