#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/input_event.hh"
#include "base/key_codes.hh"

namespace korvane {

// A key as the PC's keyboard read delivers it: the character, or 0 and then the scan code.
struct PcChars {
    std::array<uint8_t, 2> bytes{};
    std::size_t size = 0;

    const uint8_t* begin() const { return bytes.data(); }
    const uint8_t* end() const { return bytes.data() + size; }
};

PcChars pc_chars(KeyCode key);

using InputEvents = std::vector<InputEvent>;

// Turns the bytes a terminal sends into key codes, and its SGR mouse reports into mouse
// events, in the order they came. Keeps no clock: each byte comes with its time.
class KeyDecoder {
public:
    // A lone ESC, or any sequence that has not grown for this long, is given up.
    static constexpr std::chrono::milliseconds escape_timeout{50};

    void feed(uint8_t byte, std::chrono::milliseconds now, InputEvents& events);
    // Gives up what has waited escape_timeout since its last byte: a lone ESC becomes 27.
    void expire(std::chrono::milliseconds now, InputEvents& events);
    // End of input: a lone ESC becomes 27, an unfinished sequence is dropped.
    void finish(InputEvents& events);

    // Bytes are held back waiting for more.
    bool pending() const { return m_state != State::ground; }
    // When expire() must next be called; none while nothing is held.
    std::optional<std::chrono::milliseconds> deadline() const;

private:
    enum class State : uint8_t {
        ground,
        escape,          // ESC
        csi,             // ESC [
        ss3,             // ESC O
        linux_function,  // ESC [ [
        control_string,  // ESC ] or ESC _: a terminal's reply, up to BEL or the next ESC
        utf8,            // a lead byte, waiting for its continuation bytes
        x10_mouse,       // ESC [ M: three bytes of a mouse report without SGR
    };

    // What has come of ESC [ or ESC O: at most two numbers, the key's and the modifier's, or
    // after ESC [ < the three of a mouse report.
    struct Sequence {
        std::array<uint16_t, 3> parameters{};
        uint8_t parameter_count = 0;
        uint8_t length = 0;
        bool malformed = false;
        bool mouse = false;
    };

    struct Utf8 {
        char32_t code_point = 0;
        uint8_t length = 0;
        uint8_t remaining = 0;
        bool alt = false;
    };

    void start(uint8_t byte, InputEvents& events);
    void escape_byte(uint8_t byte, InputEvents& events);
    void sequence_byte(uint8_t byte, InputEvents& events);
    void sequence_end(uint8_t final, uint16_t rxvt_modifier, InputEvents& events);
    void linux_function_byte(uint8_t byte, InputEvents& events);
    void control_string_byte(uint8_t byte);
    void utf8_byte(uint8_t byte, InputEvents& events);
    void x10_mouse_byte(uint8_t byte, InputEvents& events);
    void start_utf8(uint8_t lead, bool alt);
    void restart(uint8_t byte, InputEvents& events);
    void give_up(InputEvents& events);

    State m_state = State::ground;
    std::chrono::milliseconds m_last_byte{};
    Sequence m_sequence;
    Utf8 m_utf8;
    std::array<uint8_t, 3> m_x10{};
    uint8_t m_x10_count = 0;
};

}  // namespace korvane
