#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/terminal_replies.hh"

namespace korvane {

// What the environment variables say about the terminal.
struct TerminalEnvironment {
    bool multiplexer = false;  // tmux or screen, which would show a kitty query as a title
    bool truecolor = false;    // COLORTERM promises 24-bit colours
    std::string graphics;      // KORVANE_GRAPHICS: sixel, kitty or symbols, overriding the answers

    static TerminalEnvironment current();
};

struct TerminalQuery {
    TerminalAnswers answers;
    std::vector<uint8_t> keys;  // bytes typed while the answers came, in order
};

// Asks the terminal once what it can show and reads its answers, for `patience` at most; the
// device attributes, asked last, end the wait early. The input must be in raw mode.
TerminalQuery query_terminal(int input_fd, int output_fd, const TerminalEnvironment& environment,
                             std::chrono::milliseconds patience = std::chrono::milliseconds{200});

}  // namespace korvane
