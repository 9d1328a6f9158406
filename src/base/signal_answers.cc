#include "base/signal_answers.hh"

#include <pthread.h>

#include <array>
#include <cerrno>
#include <optional>

#include "base/signal_actions.hh"

namespace korvane {

namespace {

// The signals that the running code causes itself: a bad address, a bad calculation or
// instruction, a failed assertion, a breakpoint, a forbidden system call.
constexpr std::array fault_signals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// The others whose default action ends a program, beside the real-time ones.
constexpr std::array ending_signals{SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                                    SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};

constexpr size_t alternate_stack_size = 64 * 1024;  // room to end well after a stack overflow
alignas(16) char alternate_stack[alternate_stack_size];

// Written before the handlers go in, read by them.
std::array<std::optional<SignalAnswer>, NSIG> answers{};
volatile sig_atomic_t resumed = 0;  // set by SIGCONT while a stop is taken

void on_signal(int signal_number);

void set_handler(int signal_number, void (*handler)(int), SignalAnswer answer)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A stop of the work must end the wait it comes in, so the call it cuts short is not restarted.
    action.sa_flags = (answer == SignalAnswer::stop_work ? 0 : SA_RESTART) |
                      (answer == SignalAnswer::fault ? SA_ONSTACK : 0);
    ::sigaction(signal_number, &action, nullptr);
}

// Delivers the signal again with its default action, which ends or stops the program.
void take_default_action(int signal_number) noexcept
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal_number);
}

void end_by(int signal_number) noexcept
{
    run_signal_actions(SignalMoment::ending);
    take_default_action(signal_number);
}

void suspend(int signal_number) noexcept
{
    run_signal_actions(SignalMoment::stopping);
    resumed = 0;
    take_default_action(signal_number);
    // Here again after SIGCONT, whose handler has run the continued actions. In a process group
    // that no shell controls (an orphaned one) the kernel drops the stop instead: the program
    // goes on, and takes back what it gave.
    if (!resumed)
        run_signal_actions(SignalMoment::continued);
    set_handler(signal_number, on_signal, SignalAnswer::suspend);
}

void on_signal(int signal_number)
{
    const int saved_errno = errno;
    switch (*answers[static_cast<size_t>(signal_number)]) {
    case SignalAnswer::stop_work:
        if (take_stop(signal_number))
            break;
        end_by(signal_number);
        break;
    case SignalAnswer::end:
    case SignalAnswer::fault:
        end_by(signal_number);
        break;
    case SignalAnswer::suspend:
        suspend(signal_number);
        break;
    case SignalAnswer::resume:
        run_signal_actions(SignalMoment::continued);
        resumed = 1;
        break;
    case SignalAnswer::resize:
        run_signal_actions(SignalMoment::resized);
        break;
    case SignalAnswer::ignore:
        break;
    }
    errno = saved_errno;
}

void install(int signal_number, SignalAnswer answer)
{
    struct sigaction found {};
    ::sigaction(signal_number, nullptr, &found);
    if (found.sa_handler == SIG_IGN && answer != SignalAnswer::fault)
        return;
    if (answer == SignalAnswer::ignore) {
        struct sigaction ignored {};
        ignored.sa_handler = SIG_IGN;
        sigemptyset(&ignored.sa_mask);
        ::sigaction(signal_number, &ignored, nullptr);
        return;
    }
    set_handler(signal_number, on_signal, answer);
}

}  // namespace

void answer_signals(std::span<const SignalRule> rules)
{
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    ::sigaltstack(&stack, nullptr);

    for (const int signal_number : fault_signals)
        answers[static_cast<size_t>(signal_number)] = SignalAnswer::fault;
    for (const int signal_number : ending_signals)
        answers[static_cast<size_t>(signal_number)] = SignalAnswer::end;
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
        answers[static_cast<size_t>(signal_number)] = SignalAnswer::end;
    for (const SignalRule& rule : rules)
        answers[static_cast<size_t>(rule.signal)] = rule.answer;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
        if (const std::optional<SignalAnswer> answer = answers[static_cast<size_t>(signal_number)])
            install(signal_number, *answer);
}

DeferredSignals::DeferredSignals()
{
    sigset_t set;
    sigfillset(&set);
    for (const int signal_number : fault_signals)
        sigdelset(&set, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

DeferredSignals::~DeferredSignals()
{
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

}  // namespace korvane
