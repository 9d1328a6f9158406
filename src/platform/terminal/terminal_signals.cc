/*
 * Gives the terminal back and takes it again when signals come, and turns a return from a stop or
 * a resize into a byte in a pipe, which ends a blocking wait. The actions are plain functions
 * without an object, so the pipe and the flag are shared at file scope and one TerminalSignals may
 * exist at a time.
 */
#include "platform/terminal/terminal_signals.hh"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "base/signal_actions.hh"
#include "platform/terminal/terminal_session.hh"

namespace korvane {

namespace {

int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t continued = 0;

void wake_up() noexcept
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &byte, 1);  // a full pipe wakes anyway
}

void give_back() noexcept
{
    TerminalSession::emergency_restore();
}

// After any stop, SIGSTOP's too: the shell may have changed the terminal meanwhile.
void take_again() noexcept
{
    TerminalSession::reenter();
    // Set before the wake-up, so that the wait it ends already finds the flag.
    continued = 1;
    wake_up();
}

}  // namespace

TerminalSignals::TerminalSignals()
{
    if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;
    add_signal_action(SignalMoment::ending, give_back);
    add_signal_action(SignalMoment::stopping, give_back);
    add_signal_action(SignalMoment::continued, take_again);
    add_signal_action(SignalMoment::resized, wake_up);
}

TerminalSignals::~TerminalSignals()
{
    // The actions go before the pipe is closed, so that none writes to a closed descriptor.
    remove_signal_action(SignalMoment::ending, give_back);
    remove_signal_action(SignalMoment::stopping, give_back);
    remove_signal_action(SignalMoment::continued, take_again);
    remove_signal_action(SignalMoment::resized, wake_up);
    for (int& fd : wake_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

int TerminalSignals::wake_fd() const
{
    return wake_pipe[0];
}

void TerminalSignals::wake() const
{
    wake_up();
}

void TerminalSignals::drain() const
{
    char bytes[64];
    // The read end does not block: an emptied pipe, or none at all, gives -1 and ends the loop.
    while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool TerminalSignals::take_continued()
{
    if (!continued)
        return false;
    continued = 0;
    return true;
}

}  // namespace korvane
