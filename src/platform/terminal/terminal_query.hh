#pragma once

#include <chrono>
#include <string>

#include "platform/keys/key_input.hh"
#include "platform/terminal/terminal_answers.hh"

namespace korvane {

// What the environment variables say about the terminal.
struct TerminalEnvironment {
    bool multiplexer = false;  // tmux or screen, which would show a kitty query as a title
    bool truecolor = false;    // COLORTERM promises 24-bit colours
    std::string graphics;      // KORVANE_GRAPHICS: sixel, kitty or symbols, overriding the answers

    static TerminalEnvironment current();
};

// The queries, in the order they are asked; the device attributes last, since every terminal
// answers them and answers in order.
std::string terminal_queries(bool ask_kitty, bool ask_cell_size);

// Asks the terminal on output_fd once what it can show and reads its answers from `input`, for
// `patience` at most; the device attributes, asked last, end the wait early. Keys typed
// meanwhile stay in `input`. Its terminal must be in raw mode.
TerminalAnswers query_terminal(KeyInput& input, int output_fd, const TerminalEnvironment& environment,
                               std::chrono::milliseconds patience = std::chrono::milliseconds{200});

}  // namespace korvane
