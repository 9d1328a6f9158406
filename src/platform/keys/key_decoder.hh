#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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

// Turns the bytes a terminal sends into key codes. Keeps no clock: each byte comes with its time.
class KeyDecoder {
public:
    // A lone ESC, or any sequence that has not grown for this long, is given up.
    static constexpr std::chrono::milliseconds escape_timeout{50};

    void feed(uint8_t byte, std::chrono::milliseconds now, std::vector<KeyCode>& keys);
    // Gives up what has waited escape_timeout since its last byte: a lone ESC becomes 27.
    void expire(std::chrono::milliseconds now, std::vector<KeyCode>& keys);
    // End of input: a lone ESC becomes 27, an unfinished sequence is dropped.
    void finish(std::vector<KeyCode>& keys);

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
    };

    // What has come of ESC [ or ESC O: at most two numbers, the key's and the modifier's.
    struct Sequence {
        std::array<uint16_t, 2> parameters{};
        uint8_t parameter_count = 0;
        uint8_t length = 0;
        bool malformed = false;
    };

    struct Utf8 {
        char32_t code_point = 0;
        uint8_t length = 0;
        uint8_t remaining = 0;
        bool alt = false;
    };

    void start(uint8_t byte, std::vector<KeyCode>& keys);
    void escape_byte(uint8_t byte, std::vector<KeyCode>& keys);
    void sequence_byte(uint8_t byte, std::vector<KeyCode>& keys);
    void linux_function_byte(uint8_t byte, std::vector<KeyCode>& keys);
    void control_string_byte(uint8_t byte);
    void utf8_byte(uint8_t byte, std::vector<KeyCode>& keys);
    void start_utf8(uint8_t lead, bool alt);
    void restart(uint8_t byte, std::vector<KeyCode>& keys);
    void give_up(std::vector<KeyCode>& keys);

    State m_state = State::ground;
    std::chrono::milliseconds m_last_byte{};
    Sequence m_sequence;
    Utf8 m_utf8;
};

}  // namespace korvane
