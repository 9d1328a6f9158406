#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "files/byte_output.hh"
#include "files/temporary_file.hh"

namespace korvane {

// Where a picture goes, so that nothing is ever left half-written under a file's name.
// A regular file (or a name not yet taken) gets a new file beside it, without a name where the
// file system allows (TemporaryFile), that commit flushes to the disk and puts in its place,
// keeping the old file's permissions (a new one gets 0666 less the umask), then flushes the
// folder; until then, and for good unless committed, the file is not there. Links are followed and kept: what they
// point at is replaced, or made where it is missing. A pipe or a character device, and "-"
// (standard output), are written in place as the bytes come. A folder is refused.
// Opened early, so that a name that cannot be written fails before the work that fills it.
// A signal that ends the program removes the unfinished new files first.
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

    // The new file that commit puts in place, given a hidden name for a writer of its own that
    // opens it by name (a kill before the commit then leaves it behind); empty when the bytes
    // go in place, or once it is committed or abandoned.
    [[nodiscard]] std::string temporary_name();

    // Standard output carries these bytes: anything else meant for it goes elsewhere.
    static bool is_standard_output(const std::string& name) { return name == "-"; }
    // Its bytes reach their reader as they are written (standard output, a pipe, a device),
    // so that what is written cannot be taken back.
    static bool writes_in_place(const std::string& name);
    // The two names lead to one file, there or still to be made: through links, "./", or
    // other names of one file. Standard output is only itself.
    static bool same_destination(const std::string& one, const std::string& other);

private:
    std::string failed(int error);
    void abandon();
    int name_hidden();  // 0, or the errno of what failed

    std::string m_name;                 // as given, for messages
    std::string m_target;               // what commit replaces; empty when written in place
    std::optional<TemporaryFile> m_file;  // the file that becomes it
    int m_fd = -1;
    bool m_owns_fd = false;  // a pipe or a device opened for it
};

}  // namespace korvane
