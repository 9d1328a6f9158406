#include "files/pending_file.hh"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/signal_actions.hh"
#include "files/temporary_file.hh"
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

// Where a chain of links ends: a name that is not a link, and here not there yet.
std::string end_of_links(std::string path)
{
    constexpr int most_links = 40;  // as the kernel allows, against a link that leads to itself
    for (int hop = 0; hop < most_links; ++hop) {
        struct stat entry {};
        if (::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0)
            return path;
        target.resize(static_cast<size_t>(length));
        path = target.front() == '/' ? target : folder_of(path).append("/").append(target);
    }
    return path;
}

// The new file takes the target's name. A file there swaps names with it and then goes: on
// ext4 a rename over a file starts writing the new one to disk at once, which takes longer
// than making the picture, and a swap does not. Where the file system cannot swap, or
// nothing is there to swap with, a plain rename. Either way the name holds a whole file.
bool put_in_place(const std::string& temporary, const std::string& target)
{
    const auto swap = [&] { return ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0; };
    if (swap()) {
        if (::unlink(temporary.c_str()) == 0)  // now the old file
            return true;
        // A folder has taken the name meanwhile, which a rename would not have replaced.
        const int error = errno;
        (void)swap();
        errno = error;
        return false;
    }
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

// The temporary files that a signal must remove: plain pointers that its handler reads without
// a lock. A file beyond the last slot is still removed on every other way out.
static_assert(std::atomic<const char*>::is_always_lock_free);
std::array<std::atomic<const char*>, 8> pending_temporaries{};

// Before a signal ends the program.
void remove_pending_temporaries() noexcept
{
    for (auto& slot : pending_temporaries)
        if (const char* path = slot.load())
            ::unlink(path);
}

void remember(const char* path)
{
    add_signal_action(SignalMoment::ending, remove_pending_temporaries);
    for (auto& slot : pending_temporaries) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path))
            return;
    }
}

void forget(const char* path)
{
    for (auto& slot : pending_temporaries) {
        const char* expected = path;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

}  // namespace

PendingFile::~PendingFile()
{
    abandon();
}

void PendingFile::abandon()
{
    if (m_fd >= 0 && m_owns_fd)
        ::close(m_fd);
    m_fd = -1;
    if (m_file) {
        if (const std::string& hidden = m_file->hidden_name(); !hidden.empty()) {
            ::unlink(hidden.c_str());  // before it is forgotten, so that no signal can leave it
            forget(hidden.c_str());
            m_file->let_go_of_name();
        }
        m_file.reset();
    }
    m_target.clear();
}

std::string PendingFile::failed(int error)
{
    abandon();
    return "cannot write " + m_name + ": " + std::strerror(error);
}

namespace {

// Where a name leads: the file itself, or where a new one would be made.
std::string destination(const std::string& name)
{
    const auto real = [](const std::string& path) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
        return resolved ? std::string(resolved.get()) : path;
    };
    struct stat existing {};
    if (::stat(name.c_str(), &existing) == 0)
        return real(name);
    const std::string target = end_of_links(name);
    const auto slash = target.rfind('/');
    return real(folder_of(target)) + "/" + (slash == std::string::npos ? target : target.substr(slash + 1));
}

}  // namespace

bool PendingFile::same_destination(const std::string& one, const std::string& other)
{
    if (is_standard_output(one) || is_standard_output(other))
        return one == other;
    return destination(one) == destination(other);
}

bool PendingFile::writes_in_place(const std::string& name)
{
    struct stat existing {};
    return is_standard_output(name) ||
           (::stat(name.c_str(), &existing) == 0 && (S_ISFIFO(existing.st_mode) || S_ISCHR(existing.st_mode)));
}

std::string PendingFile::open(const std::string& name)
{
    abandon();
    m_name = is_standard_output(name) ? "standard output" : name;
    if (is_standard_output(name)) {
        m_fd = STDOUT_FILENO;
        m_owns_fd = false;
        return {};
    }
    if (name.empty() || name.back() == '/')
        return "not a file name: '" + name + "'";

    struct stat existing {};
    mode_t mode = 0;
    if (::stat(name.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode))
            return "cannot write " + name + ": it is a folder";
        if (S_ISFIFO(existing.st_mode) || S_ISCHR(existing.st_mode)) {
            // A pipe's open waits for a reader, as long as no signal stops the work.
            do
                m_fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            while (m_fd < 0 && errno == EINTR && stopped_by_signal() == 0);
            if (m_fd < 0)
                return failed(errno);
            m_owns_fd = true;
            return {};
        }
        if (!S_ISREG(existing.st_mode))
            return "cannot write " + name + ": not a file, a pipe or a character device";
        // The file itself, wherever its links and folders lead, so that it is replaced in its
        // own folder (and file system) and the links stay.
        const std::unique_ptr<char, decltype(&std::free)> real(::realpath(name.c_str(), nullptr), &std::free);
        if (!real)
            return failed(errno);
        m_target = real.get();
        mode = existing.st_mode & 0777;
    } else if (errno == ENOENT) {
        m_target = end_of_links(name);
        mode = new_file_mode();
    } else {
        return failed(errno);
    }

    const std::string folder = folder_of(m_target);
    m_file.emplace();
    if (const int error = m_file->open(folder, mode); error != 0) {
        // A folder that is there but makes no files, as /proc, says there is no such file.
        struct stat entry {};
        if (error == ENOENT && ::stat(folder.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode)) {
            abandon();
            return "cannot write " + m_name + ": " + folder +
                   " takes no new files, and the picture is written to a new one there first";
        }
        return failed(error);
    }
    if (!m_file->hidden_name().empty())
        remember(m_file->hidden_name().c_str());
    m_fd = m_file->fd();
    m_owns_fd = false;  // the temporary file's own
    return {};
}

int PendingFile::name_hidden()
{
    if (!m_file->hidden_name().empty())
        return 0;
    if (const int error = m_file->name_hidden(); error != 0)
        return error;
    remember(m_file->hidden_name().c_str());
    return 0;
}

std::string PendingFile::temporary_name()
{
    if (!m_file || name_hidden() != 0)
        return {};
    return m_file->hidden_name();
}

std::string PendingFile::write(std::span<const uint8_t> bytes)
{
    if (m_fd < 0)
        return "cannot write " + m_name + ": it is not open";
    if (!write_all(m_fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return failed(errno);
    return {};
}

std::string PendingFile::commit()
{
    if (m_fd < 0)
        return "cannot write " + m_name + ": it is not open";
    if (!m_file) {
        const bool closed = !m_owns_fd || ::close(m_fd) == 0;
        m_fd = -1;
        return closed ? std::string() : failed(errno);
    }
    m_fd = -1;
    // On the disk before it takes the name, and the folder after, so that a power cut once
    // the run has said it is done finds the new file whole under it.
    if (const int error = m_file->sync(); error != 0)
        return failed(error);
    if (const int error = name_hidden(); error != 0)
        return failed(error);
    const std::string& hidden = m_file->hidden_name();
    if (const int error = m_file->close(); error != 0)
        return failed(error);
    if (!put_in_place(hidden, m_target))
        return failed(errno);
    forget(hidden.c_str());
    m_file->let_go_of_name();
    m_file.reset();
    const std::string folder = folder_of(m_target);
    m_target.clear();
    if (const int error = sync_folder(folder); error != 0)
        return failed(error);
    return {};
}

}  // namespace korvane
