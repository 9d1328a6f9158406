#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/pixel_size.hh"

namespace korvane {

// What a terminal says about itself when asked at the start; 0 x 0 where it did not say.
struct TerminalAnswers {
    bool sixel = false;       // its device attributes list sixel graphics
    bool kitty = false;       // it answered the kitty graphics query with OK
    PixelSize cell;           // one character cell in pixels
    PixelSize sixel_limit;    // the largest sixel image it shows
    int sixel_registers = 0;  // the colour registers a sixel image may use
    bool attributes = false;  // the device attributes came, and they are always asked last

    bool operator==(const TerminalAnswers&) const = default;
};

// Tells a terminal's replies to the start-up queries from keys typed meanwhile. Pure: bytes
// in, answers and the other bytes out, in their order. A sequence that is no reply is handed
// on whole, as keys.
class TerminalReplies {
public:
    void feed(uint8_t byte);
    void feed(std::string_view bytes);
    // Nothing more comes in time: bytes held back go on as keys (the rest of a late reply
    // then reaches the key decoder, which knows replies too and drops them).
    void finish();

    const TerminalAnswers& answers() const { return m_answers; }
    bool complete() const { return m_answers.attributes; }
    std::vector<uint8_t> take_keys();

private:
    enum class State : uint8_t {
        ground,
        escape,           // ESC
        csi,              // ESC [, collecting parameters up to the final byte
        apc,              // ESC _, a string up to ST
        apc_escape,       // ESC inside it
    };

    void csi_final(uint8_t final);
    void apc_end();
    void pass_held();

    State m_state = State::ground;
    std::string m_held;  // the sequence so far, ESC included
    std::vector<uint8_t> m_keys;
    TerminalAnswers m_answers;
};

// The queries, in the order they are asked; the device attributes last, since every terminal
// answers them and answers in order.
std::string terminal_queries(bool ask_kitty, bool ask_cell_size);

}  // namespace korvane
