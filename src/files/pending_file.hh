#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvane {

// A file that appears under its name complete or not at all: the bytes go to a new file
// beside the target, renamed into place by commit. Opened early, so that a path that cannot
// be written fails before the work that fills it. Removed unless committed.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    // An empty string, or what went wrong.
    std::string open(const std::string& path);
    std::string commit(const std::vector<uint8_t>& bytes);
    // Bytes written ahead of the commit, for a file made as it streams.
    std::string append(std::span<const uint8_t> bytes);

private:
    void discard();

    std::string m_path;
    std::string m_temporary;
    int m_fd = -1;
};

}  // namespace korvane
