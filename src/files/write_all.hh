#pragma once

#include <string_view>

namespace korvane {

// Writes every byte, riding out interruptions and a full non-blocking output. False when the
// output is gone, or a signal stops the work (errno EINTR). Async-signal-safe, so the
// emergency restore can use it too.
bool write_all(int fd, std::string_view bytes) noexcept;

}  // namespace korvane
