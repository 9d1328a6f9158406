#include "app/render_signals.hh"

#include <array>

#include "base/signal_answers.hh"

namespace korvane {

namespace {

// Every signal korvane-render answers, and how:
// - SIGPIPE and SIGXFSZ are ignored: a write to a reader that has gone away, or past the file
//   size limit, fails and says so, and the run ends with status 1.
// - SIGINT and SIGTERM stop a free view (it takes them for its run): every wait on the way out
//   is cut short, and the run ends with 128 + the signal and no file. Elsewhere they end the
//   program as below.
// - Every other signal whose default ends a program, a crash's too, removes the unfinished
//   files and then ends the program as it would have.
// A signal that the run was started to ignore stays ignored.
constexpr std::array rules{
    SignalRule{SIGPIPE, SignalAnswer::ignore},
    SignalRule{SIGXFSZ, SignalAnswer::ignore},
    SignalRule{SIGINT, SignalAnswer::stop_work},
    SignalRule{SIGTERM, SignalAnswer::stop_work},
};

}  // namespace

void answer_render_signals()
{
    answer_signals(rules);
}

}  // namespace korvane
