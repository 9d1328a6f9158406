#include "files/new_file.hh"

#include <cerrno>
#include <cstring>

#include "base/console_sink.hh"
#include "files/temporary_file.hh"
#include "files/write_all.hh"

namespace korvane {

namespace {
constexpr int most_files = 9999;
}

NewFile write_new_file(const std::string& stem, const std::string& suffix, std::span<const uint8_t> bytes)
{
    // Written whole and flushed to the disk first, 0666 less the umask, then linked to the
    // first free name (a link never replaces what is there), and the folder flushed.
    const auto fail = [](const std::string& what, int error) {
        return NewFile{{}, "cannot write " + what + ": " + std::strerror(error)};
    };
    TemporaryFile file;
    if (const int error = file.open(".", new_file_mode()); error != 0)
        return fail("a new file in this folder", error);
    if (!write_all(file.fd(), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return fail("a new file in this folder", errno);
    if (const int error = file.sync(); error != 0)
        return fail("a new file in this folder", error);

    for (int number = 1; number <= most_files; ++number) {
        const std::string name = format_text("%s-%04d%s", stem.c_str(), number, suffix.c_str());
        const int error = file.link(name);
        if (error == 0) {
            if (const int unsynced = sync_folder("."); unsynced != 0)
                return fail(name, unsynced);
            return {name, {}};
        }
        if (error != EEXIST)
            return fail(name, error);
    }
    return fail(stem + "-NNNN" + suffix, EEXIST);
}

}  // namespace korvane
