#pragma once

#include <string>

namespace korvane {

// korvane-render's one line on standard error about what went wrong.
void complain(const std::string& message);

// The report on standard output, or on standard error when a picture goes to standard
// output; a failed write is complained about, and the run then fails (false).
bool print(const std::string& text, bool to_standard_error = false);

}  // namespace korvane
