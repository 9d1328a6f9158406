#pragma once

#include "base/pixel_size.hh"
#include "platform/keys/terminal_reply.hh"

namespace korvane {

// What a terminal says about itself when asked at the start; 0 x 0 where it did not say.
struct TerminalAnswers {
    bool sixel = false;       // its device attributes list sixel graphics
    bool kitty = false;       // it answered the kitty graphics query with OK
    PixelSize cell;           // one character cell in pixels
    PixelSize sixel_limit;    // the largest sixel image it shows
    int sixel_registers = 0;  // the colour registers a sixel image may use
    bool attributes = false;  // the device attributes came, and they are always asked last

    // What one reply says; what the terminal has said stays said.
    void add(const TerminalReply& reply);
    bool complete() const { return attributes; }

    bool operator==(const TerminalAnswers&) const = default;
};

}  // namespace korvane
