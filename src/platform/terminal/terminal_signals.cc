#include "platform/terminal/terminal_signals.hh"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal/terminal_session.hh"

namespace korvane {

namespace {

constexpr size_t alternate_stack_size = 64 * 1024;  // room to restore after a stack overflow

int wake_pipe[2] = {-1, -1};
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resumed = 0;  // set by SIGCONT while a stop is taken
alignas(16) char alternate_stack[alternate_stack_size];

void wake() noexcept
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_pipe[1], &byte, 1);  // a full pipe wakes anyway
}

void on_ending_signal(int signal_number);
void on_stop(int signal_number);
void on_continue(int signal_number);
void on_resize(int signal_number);

// Every signal answered, and how. A fault comes from the code that is running, so it can be
// neither deferred nor ignored, and it may come from an overflowing stack.
struct Answer {
    int signal_number;
    void (*handler)(int);
    bool fault = false;
};

constexpr std::array<Answer, TerminalSignals::handled_count> answers{{
    {SIGTERM, on_ending_signal},
    {SIGHUP, on_ending_signal},
    {SIGINT, on_ending_signal},
    {SIGQUIT, on_ending_signal},
    {SIGSEGV, on_ending_signal, true},
    {SIGBUS, on_ending_signal, true},
    {SIGFPE, on_ending_signal, true},
    {SIGILL, on_ending_signal, true},
    {SIGABRT, on_ending_signal, true},
    {SIGTSTP, on_stop},
    {SIGCONT, on_continue},
    {SIGWINCH, on_resize},
}};

void set_handler(int signal_number, void (*handler)(int), bool fault)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | (fault ? SA_ONSTACK : 0);
    ::sigaction(signal_number, &action, nullptr);
}

// Delivers the signal again with its default action, which ends or stops the program.
void take_default_action(int signal_number) noexcept
{
    set_handler(signal_number, SIG_DFL, false);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal_number);
}

void on_ending_signal(int signal_number)
{
    TerminalSession::emergency_restore();
    take_default_action(signal_number);
}

void on_stop(int signal_number)
{
    const int saved_errno = errno;
    TerminalSession::emergency_restore();
    resumed = 0;
    take_default_action(signal_number);
    // Here again after SIGCONT, whose handler has made the changes again. In a process group
    // that no shell controls (an orphaned one) the kernel drops the stop instead: the program
    // goes on, and takes the terminal back itself.
    if (!resumed) {
        TerminalSession::reenter();
        continued = 1;
        wake();
    }
    set_handler(signal_number, on_stop, false);
    errno = saved_errno;
}

// After any stop, SIGSTOP's too: the shell may have changed the terminal meanwhile.
void on_continue(int)
{
    const int saved_errno = errno;
    TerminalSession::reenter();
    continued = 1;
    resumed = 1;
    wake();
    errno = saved_errno;
}

void on_resize(int)
{
    const int saved_errno = errno;
    wake();
    errno = saved_errno;
}

}  // namespace

TerminalSignals::TerminalSignals()
{
    if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        wake_pipe[0] = wake_pipe[1] = -1;

    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    ::sigaltstack(&stack, &m_previous_stack);

    for (size_t i = 0; i < answers.size(); ++i) {
        const Answer& answer = answers[i];
        ::sigaction(answer.signal_number, nullptr, &m_previous[i]);
        // Started with a signal ignored (under nohup, say), the program keeps ignoring it.
        if (m_previous[i].sa_handler == SIG_IGN && !answer.fault)
            continue;
        set_handler(answer.signal_number, answer.handler, answer.fault);
    }
}

TerminalSignals::~TerminalSignals()
{
    for (size_t i = 0; i < answers.size(); ++i)
        ::sigaction(answers[i].signal_number, &m_previous[i], nullptr);
    ::sigaltstack(&m_previous_stack, nullptr);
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
    korvane::wake();
}

void TerminalSignals::drain() const
{
    char bytes[64];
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

// Every signal but the faults.
DeferredSignals::DeferredSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const Answer& answer : answers)
        if (!answer.fault)
            sigaddset(&set, answer.signal_number);
    ::pthread_sigmask(SIG_BLOCK, &set, &m_previous);
}

DeferredSignals::~DeferredSignals()
{
    ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
}

}  // namespace korvane
