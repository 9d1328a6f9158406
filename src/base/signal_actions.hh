#pragma once

#include <atomic>

namespace korvane {

// What the code below the programs needs done when a signal comes. It registers that here and
// installs no handler itself: each program's signal module (src/app) installs them all, says
// which signal does what, and runs these. An action runs inside a handler, so it must be
// async-signal-safe; adding and removing happen outside handlers.
enum class SignalMoment : unsigned char {
    ending,     // before the program ends by a signal, a crash's too
    stopping,   // before it stops (SIGTSTP)
    continued,  // on its return from a stop
    resized,    // the terminal's window has changed
};
using SignalAction = void (*)() noexcept;

// A few actions a moment, each at most once, run in no set order: each stands alone.
void add_signal_action(SignalMoment moment, SignalAction action);
void remove_signal_action(SignalMoment moment, SignalAction action);
void run_signal_actions(SignalMoment moment) noexcept;

// While one lives, a signal that the program answers as a stop of the work (korvane-render's
// SIGINT and SIGTERM) sets this flag instead of ending the program, and is kept.
class TakenStops {
public:
    explicit TakenStops(std::atomic<bool>& flag);
    ~TakenStops();
    TakenStops(const TakenStops&) = delete;
    TakenStops& operator=(const TakenStops&) = delete;

    // The first signal that asked for the stop, or 0.
    int signal() const noexcept;
};

// For the handler: sets the flag of the stops taken and keeps the signal; false where none are.
bool take_stop(int signal) noexcept;
// The signal that stopped the work, or 0. Every wait that an interruption ends (a write, the open
// of a pipe) gives up once there is one, rather than trying again.
int stopped_by_signal() noexcept;

}  // namespace korvane
