#include "platform/terminal/terminal_session.hh"

#include "files/write_all.hh"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cassert>

namespace korvane {

namespace {

// A change made by writing to the terminal, and what takes it back.
struct Step {
    std::string_view make;
    std::string_view undo;
};

constexpr Step alt_sends_escape{
    "\033[?1036h",  // Alt+key sends ESC and the key, not the key with its top bit set
    "\033[?1036l",  // Alt+key as the terminal's default has it
};

constexpr Step mouse_reporting{
    "\033[?1000h"   // report button presses and releases
    "\033[?1002h"   // and moves while a button is held
    "\033[?1003h"   // and every move, so that the pointer is known
    "\033[?1006h",  // in SGR form: any cell, and which button was released
    "\033[?1006l"
    "\033[?1003l"
    "\033[?1002l"
    "\033[?1000l",  // no more reports: the shell after us would read them as keys
};

constexpr Step alternate_screen{
    "\033[?1049h"   // save the cursor, switch to the alternate screen and clear it
    "\033[?25l",    // hide the cursor
    "\033[?25h"     // show the cursor
    "\033[?1049l",  // back to the normal screen and its saved cursor
};

// Everything a signal handler reads, in static storage, so that it calls nothing but
// write, poll and tcsetattr.
struct Record {
    int input_fd = -1;
    int output_fd = -1;
    termios saved{};
    termios raw{};
    std::atomic<bool> raw_mode{false};
    std::array<const Step*, 4> steps{};
    std::atomic<int> step_count{0};
    std::string_view picture_teardown;  // changed only while the alternate screen is off
};

Record record;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Async-signal-safe.
void write_all(std::string_view bytes) noexcept
{
    korvane::write_all(record.output_fd, bytes);
}

termios raw_mode_of(const termios& saved, TerminalSession::SuspendKey suspend_key)
{
    termios raw = saved;
    // Each key as it comes, unechoed; Ctrl+C, Ctrl+Z, Ctrl+\ and Ctrl+V are keys like any other.
    raw.c_lflag &= ~tcflag_t{ECHO | ICANON | ISIG | IEXTEN};
    // Or the suspend key (the shell's, Ctrl+Z unless it was set otherwise) sends SIGTSTP, the
    // terminal's signals for the other two keys off.
    if (suspend_key == TerminalSession::SuspendKey::stops) {
        raw.c_lflag |= ISIG;
        raw.c_cc[VINTR] = _POSIX_VDISABLE;
        raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    }
    // Enter stays 13 and Ctrl+J 10; Ctrl+S and Ctrl+Q are keys; all eight bits come through.
    raw.c_iflag &= ~tcflag_t{IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT};
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Output is left as it was: the program's "\n" still goes out as CR LF.
    return raw;
}

// Recorded before it is made, forgotten after it is undone: a signal in between only undoes
// a step that is not there yet, or undoes one twice, and both are harmless.
void push(const Step& step)
{
    const int count = record.step_count.load();
    record.steps[static_cast<size_t>(count)] = &step;
    record.step_count.store(count + 1);
    write_all(step.make);
}

void pop()
{
    const int count = record.step_count.load();
    write_all(record.steps[static_cast<size_t>(count - 1)]->undo);
    record.step_count.store(count - 1);
}

}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd, SuspendKey suspend_key)
{
    record.input_fd = input_fd;
    record.output_fd = output_fd;
    if (::tcgetattr(input_fd, &record.saved) == 0) {
        record.raw = raw_mode_of(record.saved, suspend_key);
        record.raw_mode.store(true);
        ::tcsetattr(input_fd, TCSANOW, &record.raw);
    }
    push(alt_sends_escape);
}

TerminalSession::~TerminalSession()
{
    while (record.step_count.load() > 0)
        pop();
    if (record.raw_mode.load()) {
        ::tcsetattr(record.input_fd, TCSANOW, &record.saved);
        record.raw_mode.store(false);
    }
}

void TerminalSession::enter_alternate_screen(std::string_view picture_teardown)
{
    if (on_alternate_screen())
        return;
    record.picture_teardown = picture_teardown;
    push(alternate_screen);
}

void TerminalSession::report_mouse()
{
    assert(!on_alternate_screen());  // the alternate screen's step must stay on top to be left
    for (int i = 0; i < record.step_count.load(); ++i)
        if (record.steps[static_cast<size_t>(i)] == &mouse_reporting)
            return;
    push(mouse_reporting);
}

void TerminalSession::leave_alternate_screen()
{
    if (!on_alternate_screen())
        return;
    write_all(record.picture_teardown);
    pop();
}

bool TerminalSession::on_alternate_screen() const
{
    const int count = record.step_count.load();
    return count > 0 && record.steps[static_cast<size_t>(count - 1)] == &alternate_screen;
}

void TerminalSession::write(std::string_view bytes) const
{
    write_all(bytes);
}

void TerminalSession::emergency_restore() noexcept
{
    const int count = record.step_count.load();
    if (count == 0 && !record.raw_mode.load())
        return;
    // An image's data swallows everything after it: it is ended before anything else.
    for (int i = 0; i < count; ++i)
        if (record.steps[static_cast<size_t>(i)] == &alternate_screen)
            write_all(record.picture_teardown);
    write_all("\030"      // CAN: ends an escape sequence that the signal cut short
              "\033[0m");  // attributes to the default
    for (int i = count - 1; i >= 0; --i)
        write_all(record.steps[static_cast<size_t>(i)]->undo);
    if (record.raw_mode.load())
        ::tcsetattr(record.input_fd, TCSANOW, &record.saved);
}

void TerminalSession::reenter() noexcept
{
    if (record.raw_mode.load())
        ::tcsetattr(record.input_fd, TCSANOW, &record.raw);
    const int count = record.step_count.load();
    for (int i = 0; i < count; ++i)
        write_all(record.steps[static_cast<size_t>(i)]->make);
}

}  // namespace korvane
