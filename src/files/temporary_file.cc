#include "files/temporary_file.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>

namespace korvane {

namespace {

// A file opened without a name is linked to one through its entry here.
std::string fd_path(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// Letters no other process can guess, as mkstemp's are.
std::string random_letters(size_t count)
{
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text.push_back(letters[pick(random)]);
    return text;
}

}  // namespace

TemporaryFile::~TemporaryFile()
{
    close();
    if (!m_hidden.empty())
        ::unlink(m_hidden.c_str());
}

int TemporaryFile::open(const std::string& folder, mode_t mode)
{
    m_folder = folder;
    // A file without a name needs /proc to be given one at the end.
    if (::access("/proc/self/fd", X_OK) == 0) {
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (m_fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    if (m_fd < 0) {
        m_hidden = folder + "/.korvane-XXXXXX";
        m_fd = ::mkostemp(m_hidden.data(), O_CLOEXEC);
        if (m_fd < 0) {
            m_hidden.clear();
            return errno;
        }
    }
    // Made 0600; the file gets the mode asked for, which the umask may not cut.
    return ::fchmod(m_fd, mode) == 0 ? 0 : errno;
}

int TemporaryFile::sync() const
{
    return ::fsync(m_fd) == 0 || errno == EINVAL ? 0 : errno;  // EINVAL: nothing to flush there
}

int TemporaryFile::name_hidden()
{
    if (!m_hidden.empty())
        return 0;
    constexpr int most_tries = 100;
    for (int attempt = 0; attempt < most_tries; ++attempt) {
        std::string name = m_folder + "/.korvane-" + random_letters(6);
        const int error = link(name);
        if (error == 0)
            m_hidden = std::move(name);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

int TemporaryFile::link(const std::string& name) const
{
    const bool done = m_hidden.empty()
                          ? ::linkat(AT_FDCWD, fd_path(m_fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
                          : ::link(m_hidden.c_str(), name.c_str()) == 0;
    return done ? 0 : errno;
}

int TemporaryFile::close()
{
    if (m_fd < 0)
        return 0;
    const int status = ::close(m_fd);
    m_fd = -1;
    return status == 0 ? 0 : errno;
}

mode_t new_file_mode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int sync_folder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

}  // namespace korvane
