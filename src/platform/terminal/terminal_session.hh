#pragma once

#include <string_view>

namespace korvane {

// The terminal as the program changes it: raw mode derived from the settings found at the
// start, Alt sending ESC, the mouse reported where the explorer asks for it, and the
// alternate screen while a graphics mode is on. Each change
// is recorded with its inverse before it is made, so that every way out takes all of them
// back: the destructor in the normal course, a signal handler through the async-signal-safe
// functions below. One session at a time.
class TerminalSession {
public:
    // Whether the terminal's suspend key (Ctrl+Z) comes as a key, or stops the program as it
    // does in the shell.
    enum class SuspendKey : bool { read, stops };

    TerminalSession(int input_fd, int output_fd, SuspendKey suspend_key = SuspendKey::read);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // picture_teardown: what ends an image cut short and takes the picture away, written
    // first whenever the alternate screen is left; it must outlive the session.
    // Until the session ends; asked for before the alternate screen, which is left on its own.
    void report_mouse();
    void enter_alternate_screen(std::string_view picture_teardown = {});
    void leave_alternate_screen();
    bool on_alternate_screen() const;

    // All of it goes out, in as many writes as the terminal needs; lost if the terminal is gone.
    void write(std::string_view bytes) const;

    // For signal handlers: takes every change back and keeps the record of them ...
    static void emergency_restore() noexcept;
    // ... and makes them all again, after a stop.
    static void reenter() noexcept;
};

}  // namespace korvane
