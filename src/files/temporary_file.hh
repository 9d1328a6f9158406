#pragma once

#include <sys/types.h>

#include <string>

namespace korvane {

// A new file being written in a folder, that no name leads to until it is whole. Where the
// file system allows, it has no name at all (O_TMPFILE), so that however the process ends,
// SIGKILL too, nothing is left; elsewhere it has a hidden one of random letters
// (.korvane-XXXXXX) from the start, which its owner removes.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();  // closes it, and a hidden name it still has goes

    // Each 0, or the errno of what failed.
    // In folder, with the mode given whatever the umask.
    int open(const std::string& folder, mode_t mode);
    int fd() const { return m_fd; }
    // Flushes the bytes written to the disk.
    int sync() const;
    // Gives it a hidden name in its folder, unless it has one.
    int name_hidden();
    // Another name for it, a path; a name taken is never replaced (EEXIST).
    int link(const std::string& name) const;
    int close();
    // Its hidden name as a path, empty while it has none.
    const std::string& hidden_name() const { return m_hidden; }
    // The hidden name has been given to another file, or to none: it is not this file's to remove.
    void let_go_of_name() { m_hidden.clear(); }

private:
    std::string m_folder;
    std::string m_hidden;  // none: opened with O_TMPFILE, and not linked yet
    int m_fd = -1;
};

// What a new file's mode is: 0666 less the umask.
mode_t new_file_mode();

// Flushes a folder's entries to the disk, so that a file renamed or linked there stays so:
// 0, or the errno of what failed. File systems that keep nothing to flush count as flushed.
int sync_folder(const std::string& folder);

}  // namespace korvane
