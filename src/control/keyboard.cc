/*
 * Puts each key read into the shared run state, where check_exit_key later tests it.
 */
#include "control/keyboard.hh"

#include "control/program_exit.hh"
#include "platform/platform.hh"

namespace korvane {

void Keyboard::read_key()
{
    const uint8_t first = m_platform.read_char();
    // A first byte of 0 announces a scan code: 0 then 68 gives 324, key_f10.
    m_state.key_code = first != 0 ? first : static_cast<uint16_t>(256 + m_platform.read_char());
}

void Keyboard::check_exit_key()
{
    if (m_state.key_code != key_f10)
        return;
    m_platform.set_video_mode(m_state.saved_video_config.mode);
    throw ProgramExit{0};
}

}  // namespace korvane
