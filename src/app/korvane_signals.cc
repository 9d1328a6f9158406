#include "app/korvane_signals.hh"

#include <array>

#include "base/signal_answers.hh"

namespace korvane {

namespace {

// Every signal korvane answers, and how; what each does to the terminal, the terminal has
// registered (platform/terminal/terminal_signals):
// - SIGPIPE and SIGXFSZ are ignored: output that cannot be written ends the run with status 1
//   and a line that says so.
// - SIGTSTP gives the terminal back and stops (the explorer's Ctrl+Z sends it, as the terminal
//   does); SIGCONT, after any stop, takes the terminal again and draws the picture anew.
// - SIGWINCH draws the picture anew at the window's size.
// - Every other signal whose default ends a program, a crash's too, gives the terminal back
//   and then ends the program as it would have, so that the exit status still says which.
// A signal that the run was started to ignore stays ignored.
constexpr std::array rules{
    SignalRule{SIGPIPE, SignalAnswer::ignore},  SignalRule{SIGXFSZ, SignalAnswer::ignore},
    SignalRule{SIGTSTP, SignalAnswer::suspend}, SignalRule{SIGCONT, SignalAnswer::resume},
    SignalRule{SIGWINCH, SignalAnswer::resize},
};

}  // namespace

void answer_korvane_signals()
{
    answer_signals(rules);
}

}  // namespace korvane
