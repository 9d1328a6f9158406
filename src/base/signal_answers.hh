#pragma once

#include <signal.h>

#include <span>

namespace korvane {

// How a program answers a signal; what each answer does beyond it is what the code below has
// registered for its moment (base/signal_actions).
enum class SignalAnswer : unsigned char {
    ignore,     // as if it never came: a write that it would have cut short fails and says why
    end,        // the ending actions, then the end the signal gives, so the exit status says which
    fault,      // the same, on a stack of its own (it may be what overflowed); never ignored
    stop_work,  // the stop of the work where stops are taken, waits cut short; elsewhere an end
    suspend,    // the stopping actions, then the stop; the continued actions after it
    resume,     // SIGCONT, after any stop: the continued actions
    resize,     // the resized actions
};

struct SignalRule {
    int signal;
    SignalAnswer answer;
};

// Installs the program's answers for the rest of its run: those of the rules, and for every
// other signal whose default would end the program, `fault` for the ones the running code
// causes (a bad address, a failed assertion, ...) and `end` for the rest. A signal that the
// program was started to ignore (under nohup, or SIGINT in a script's background job) stays
// ignored, unless it is a fault. Once, at the start of main().
void answer_signals(std::span<const SignalRule> rules);

// While one lives, every signal but the faults waits, in this thread and in any thread started
// meanwhile: a library's worker threads then never take them.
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
