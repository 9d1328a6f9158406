#include "files/pending_file.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/write_all.hh"

namespace korvane {

namespace {

std::string folder_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

PendingFile::~PendingFile()
{
    discard();
}

void PendingFile::discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_temporary.c_str());
    m_fd = -1;
}

std::string PendingFile::open(const std::string& path)
{
    discard();
    if (path.empty() || path.back() == '/')
        return "not a file name: '" + path + "'";
    struct stat target;
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return "not a regular file: " + path;

    m_path = path;
    m_temporary = folder_of(path) + "/.korvane-XXXXXX";
    m_fd = ::mkstemp(m_temporary.data());
    if (m_fd < 0)
        return "cannot write " + path + ": " + std::strerror(errno);
    return {};
}

std::string PendingFile::append(std::span<const uint8_t> bytes)
{
    if (!write_all(m_fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return "cannot write " + m_path + ": " + std::strerror(errno);
    return {};
}

std::string PendingFile::commit(const std::vector<uint8_t>& bytes)
{
    // mkstemp makes the file 0600; the finished picture gets what any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(m_fd, 0666 & ~mask) == 0 && write_all(m_fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    int error = errno;
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    m_fd = -1;
    if (ok && ::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(m_temporary.c_str());
        return "cannot write " + m_path + ": " + std::strerror(error);
    }
    return {};
}

}  // namespace korvane
