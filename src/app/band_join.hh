#pragma once

#include <span>
#include <string>

namespace korvane {

// How a join ended: its exit status (2 for parts refused, 1 for a failed write) and, unless
// it succeeded, the one line that says why.
struct JoinOutcome {
    int status = 0;
    std::string error;
};

// korvane-render --join: bands that --rows made of one picture, given from the top down,
// streamed into one PNG as the whole picture's render would write it. Every part is checked
// before a byte is written: it must be the next band of the first one's picture, and the
// parts must cover the picture once; anything else is refused, naming the part. A part found
// damaged while it is read takes the unfinished file with it. Memory holds a row and one row
// of tiles compressed.
JoinOutcome join_bands(const std::string& out, std::span<const std::string> parts);

}  // namespace korvane
