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

// korvane-render --join: strips that --rows made of one picture (indexed, or truecolour when
// supersampled), given from the top down, streamed into one PNG as the whole picture's render
// would write it. Every part is read whole and checked before a byte is written: it must be a
// sound PNG, the next strip of the first one's picture, and not the output itself, and the
// parts must cover the picture once; anything else is refused, naming the part. Memory holds
// a row and one tile row compressed, whatever else the parts carry.
JoinOutcome join_strips(const std::string& out, std::span<const std::string> parts);

}  // namespace korvane
