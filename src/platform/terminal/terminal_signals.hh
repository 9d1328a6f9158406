#pragma once

namespace korvane {

// What the terminal needs done when a signal comes, registered for the lifetime of this object
// (the program's signal module installs the handlers that do it). An end gives the terminal
// back first; a stop gives it back, and the return from any stop takes it again. That return,
// and a resize, wake a blocking wait through wake_fd, so that the picture is drawn anew.
class TerminalSignals {
public:
    TerminalSignals();
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // Readable after a resize or a return from a stop, until drained.
    int wake_fd() const;
    // Makes it readable from any thread, so that a wait on it ends.
    void wake() const;
    void drain() const;
    // True once after each return from a stop: the screen was made anew and is empty.
    bool take_continued();
};

}  // namespace korvane
