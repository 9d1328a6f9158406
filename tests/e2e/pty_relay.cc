// Runs a program on a terminal of its own inside the terminal this runs in, passing bytes both
// ways, so that a test can type keys into it (through the fifo DIR/keys) and read what it
// wrote (DIR/output). Its exit status goes to DIR/status. The terminal's own keys and
// replies reach the program as they come, and so does its size when it changes.
//
//   pty_relay DIR PROGRAM [ARGUMENTS...]

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

volatile sig_atomic_t resized = 0;

void on_resize(int)
{
    resized = 1;
}

// The program's terminal takes the size of this one, and the program hears of it.
void pass_size(int master)
{
    winsize size{};
    if (::ioctl(STDIN_FILENO, TIOCGWINSZ, &size) == 0)
        ::ioctl(master, TIOCSWINSZ, &size);
}

bool write_all(int fd, const char* bytes, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= n;
    }
    return true;
}

// Copies what is there; false at the end of it.
bool pass(int from, int to, int log = -1)
{
    std::array<char, 65536> bytes;
    const ssize_t n = ::read(from, bytes.data(), bytes.size());
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    if (n == 0)
        return false;
    if (log >= 0)
        write_all(log, bytes.data(), n);
    return write_all(to, bytes.data(), n);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: pty_relay DIR PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return 1;
    pass_size(master);
    struct sigaction action {};
    action.sa_handler = on_resize;
    ::sigaction(SIGWINCH, &action, nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int slave = ::open(::ptsname(master), O_RDWR);
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(slave, 1);
        ::dup2(slave, 2);
        ::close(slave);
        ::close(master);
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }

    // Bytes pass through unchanged: no echo, no line editing, no signals from keys.
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios raw = saved;
        ::cfmakeraw(&raw);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    const int keys = ::open((dir + "/keys").c_str(), O_RDWR | O_NONBLOCK);  // never at its end
    const int log = ::open((dir + "/output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    for (;;) {
        std::array<pollfd, 3> waits{{{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}, {keys, POLLIN, 0}}};
        const int ready = ::poll(waits.data(), waits.size(), -1);
        if (resized) {
            resized = 0;
            pass_size(master);
        }
        if (ready < 0 && errno != EINTR)
            break;
        if (ready < 0)
            continue;
        if (waits[0].revents != 0 && !pass(master, STDOUT_FILENO, log))
            break;  // the program's terminal closed: it has ended
        if (waits[1].revents != 0)
            pass(STDIN_FILENO, master);
        if (waits[2].revents != 0)
            pass(keys, master);
    }

    int status = 0;
    ::waitpid(child, &status, 0);
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    const std::string said = WIFEXITED(status) ? std::to_string(WEXITSTATUS(status))
                                               : "signal " + std::to_string(WTERMSIG(status));
    FILE* out = std::fopen((dir + "/status").c_str(), "w");
    if (out) {
        std::fprintf(out, "%s\n", said.c_str());
        std::fclose(out);
    }
    return 0;
}
