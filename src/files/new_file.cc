/*
 * Saves bytes under the first free numbered name. The data is written and closed under a temporary
 * name before any link is tried, so a numbered name can only ever lead to the finished file.
 */
#include "files/new_file.hh"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/console_sink.hh"
#include "files/write_all.hh"

namespace korvane {

namespace {
constexpr int most_files = 9999;
}

NewFile write_new_file(const std::string& stem, const std::string& suffix, std::span<const uint8_t> bytes)
{
    // Written under a name of its own first, 0666 less the umask, then linked to the first free
    // name: a link never replaces what is there.
    const std::string temporary = format_text(".%s-%d.tmp", stem.c_str(), static_cast<int>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return {{}, "cannot write " + temporary + ": " + std::strerror(errno)};
    const auto fail = [&](const std::string& what, int error) {
        ::unlink(temporary.c_str());
        return NewFile{{}, "cannot write " + what + ": " + std::strerror(error)};
    };
    const bool written = write_all(fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Kept at once, because close may change errno before the message is made.
    const int write_error = errno;
    if (::close(fd) != 0 || !written)
        return fail(temporary, written ? errno : write_error);

    for (int number = 1; number <= most_files; ++number) {
        const std::string name = format_text("%s-%04d%s", stem.c_str(), number, suffix.c_str());
        if (::link(temporary.c_str(), name.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return {name, {}};
        }
        // Only a taken name moves on to the next number; another error, such as a file system
        // without hard links, would meet every number alike, so it ends the search.
        if (errno != EEXIST)
            return fail(name, errno);
    }
    return fail(stem + "-NNNN" + suffix, EEXIST);
}

}  // namespace korvane
