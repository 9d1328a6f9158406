#pragma once

#include <signal.h>

#include <array>

namespace korvane {

// The signals a terminal program has to answer, for the lifetime of this object; the handlers
// found before are put back after. A signal that ends the program restores the terminal
// first and then ends it as the signal would have, so the exit status still says which. A
// stop restores the terminal and stops; the return from any stop makes the changes again. A
// resize, and that return, wake up a blocking wait through wake_fd so that the picture is
// drawn anew.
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

    static constexpr size_t handled_count = 12;

private:
    std::array<struct sigaction, handled_count> m_previous{};
    stack_t m_previous_stack{};
};

// While one lives, the signals that end or stop the program wait, in this thread and in any
// thread started meanwhile: a library's worker threads then never take them.
class DeferredSignals {
public:
    DeferredSignals();
    ~DeferredSignals();
    DeferredSignals(const DeferredSignals&) = delete;
    DeferredSignals& operator=(const DeferredSignals&) = delete;

private:
    sigset_t m_previous{};
};

}  // namespace korvane
