#pragma once

namespace korvane {

// Thrown by the operations that end the program, from whatever depth; only main() catches it.
// Deliberately not a std::exception, so that no generic handler can swallow it.
struct ProgramExit {
    int status = 0;
};

}  // namespace korvane
