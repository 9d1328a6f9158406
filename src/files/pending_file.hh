#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "files/byte_output.hh"

namespace korvane {

// Where a picture goes, so that nothing is ever left half-written under a file's name.
// A regular file (or a name not yet taken) gets a new file beside it that commit puts in its
// place, keeping the old file's permissions (a new one gets 0666 less the umask); until then, and
// for good unless committed, the file is not there. Links are followed and kept: what they
// point at is replaced, or made where it is missing. A pipe or a character device, and "-"
// (standard output), are written in place as the bytes come. A folder is refused.
// Opened early, so that a name that cannot be written fails before the work that fills it.
class PendingFile final : public ByteOutput {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() override;

    // Each an empty string, or what went wrong; after a failure nothing is left behind.
    [[nodiscard]] std::string open(const std::string& name);
    [[nodiscard]] std::string write(std::span<const uint8_t> bytes) override;
    [[nodiscard]] std::string commit();

    // The new file that commit puts in place, for a writer of its own that opens it by name;
    // empty when the bytes go in place, or once it is committed or abandoned.
    const std::string& temporary() const { return m_temporary; }

    // Standard output carries these bytes: anything else meant for it goes elsewhere.
    static bool is_standard_output(const std::string& name) { return name == "-"; }

private:
    std::string failed(int error);
    void abandon();

    std::string m_name;       // as given, for messages
    std::string m_target;     // what commit replaces; empty when written in place
    std::string m_temporary;  // the file that becomes it
    int m_fd = -1;
    bool m_owns_fd = false;  // not standard output
    mode_t m_mode = 0;
};

// On a signal that ends the program (SIGHUP, SIGINT, SIGQUIT, SIGTERM, unless ignored), the
// temporary files of every PendingFile are removed before the signal takes its course.
void remove_pending_files_on_signals();

}  // namespace korvane
