#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "base/input_event.hh"
#include "platform/keys/terminal_reply.hh"

namespace korvane {

// One thing that came from the terminal: a key, a mouse event or a reply to a query.
using InputToken = std::variant<InputEvent, TerminalReply>;
using InputTokens = std::vector<InputToken>;

// Turns the bytes a terminal sends into the program's key codes, its SGR mouse reports into
// mouse events and its replies to our queries into replies, in the order they came. Keeps no
// clock: each byte comes with its time.
class InputTokenizer {
public:
    // A lone ESC, or any sequence that has not grown for this long, is given up.
    static constexpr std::chrono::milliseconds escape_timeout{50};

    void feed(uint8_t byte, std::chrono::milliseconds now, InputTokens& tokens);
    // Gives up what has waited escape_timeout since its last byte: a lone ESC becomes 27.
    void expire(std::chrono::milliseconds now, InputTokens& tokens);
    // End of input: a lone ESC becomes 27, an unfinished sequence is dropped.
    void finish(InputTokens& tokens);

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
        control_string,  // ESC ] or ESC _, up to BEL or the next ESC
        utf8,            // a lead byte, waiting for its continuation bytes
        x10_mouse,       // ESC [ M: three bytes of a mouse report without SGR
    };

    // What has come of ESC [ or ESC O as a key: at most two numbers, the key's and the
    // modifier's, or after ESC [ < the three of a mouse report.
    struct Sequence {
        std::array<uint16_t, 3> parameters{};
        uint8_t parameter_count = 0;
        uint8_t length = 0;
        bool malformed = false;
        bool mouse = false;
    };

    // What has come of ESC [ as a reply: its numbers so far (the first four kept; of the
    // others the device attributes only ask whether one is 4), after a ? for a private one.
    struct ReplyParameters {
        std::array<uint32_t, 4> numbers{};  // each below a million
        uint32_t current = 0;
        uint8_t count = 0;  // the numbers ended so far
        uint8_t length = 0;
        bool is_private = false;
        bool sixel = false;
        bool malformed = false;
    };

    // An ESC ] or ESC _ string; the kitty graphics replies are ESC _ G ...
    struct ControlString {
        bool application = false;  // ESC _
        bool graphics = false;     // its first byte is G
        uint8_t length = 0;        // how much of its start has been compared with the accepting reply's
        bool matches_ok = true;
    };

    struct Utf8 {
        char32_t code_point = 0;
        uint8_t length = 0;
        uint8_t remaining = 0;
        bool alt = false;
    };

    void start(uint8_t byte, InputTokens& tokens);
    void escape_byte(uint8_t byte, InputTokens& tokens);
    void sequence_byte(uint8_t byte, InputTokens& tokens);
    void reply_byte(uint8_t byte);
    void end_number();
    void sequence_end(uint8_t final, uint16_t rxvt_modifier, InputTokens& tokens);
    std::optional<TerminalReply> reply_of(uint8_t final) const;
    void linux_function_byte(uint8_t byte, InputTokens& tokens);
    void control_string_byte(uint8_t byte, InputTokens& tokens);
    void utf8_byte(uint8_t byte, InputTokens& tokens);
    void x10_mouse_byte(uint8_t byte, InputTokens& tokens);
    void start_utf8(uint8_t lead, bool alt);
    void restart(uint8_t byte, InputTokens& tokens);
    void give_up(InputTokens& tokens);

    State m_state = State::ground;
    std::chrono::milliseconds m_last_byte{};
    Sequence m_sequence;
    ReplyParameters m_reply;
    ControlString m_string;
    Utf8 m_utf8;
    std::array<uint8_t, 3> m_x10{};
    uint8_t m_x10_count = 0;
};

}  // namespace korvane
