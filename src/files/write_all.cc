/*
 * Calls write until nothing is left, dropping from the view what each call took, so a partial
 * write goes on where it stopped.
 */
#include "files/write_all.hh"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace korvane {

bool write_all(int fd, std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            // Sleeps without a time limit until the descriptor is ready or fails; the next write
            // tells which.
            pollfd output{fd, POLLOUT, 0};
            ::poll(&output, 1, -1);
        } else if (!(n < 0 && errno == EINTR)) {
            // A write that takes nothing and reports no error ends here too, rather than looping
            // forever.
            return false;
        }
    }
    return true;
}

}  // namespace korvane
