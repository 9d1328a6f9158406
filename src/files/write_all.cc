#include "files/write_all.hh"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/signal_actions.hh"

namespace korvane {

bool write_all(int fd, std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        // A reader that takes nothing would hold the write for ever: a signal that stops the
        // work ends it, also where it came after part of the bytes had gone.
        if (stopped_by_signal() != 0) {
            errno = EINTR;
            return false;
        }
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd output{fd, POLLOUT, 0};
            ::poll(&output, 1, -1);
        } else if (!(n < 0 && errno == EINTR)) {
            return false;
        }
    }
    return true;
}

}  // namespace korvane
