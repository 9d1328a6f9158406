#pragma once

#include <string_view>

namespace korvane {

// What korvane and korvane-render say on the standard streams, through one layer: whole
// writes that ride out interruptions. Each program gives the name its messages begin with
// before it says anything.
void name_program(const char* name);

// The program's one line on standard error about what went wrong.
void complain(std::string_view message);

// The text on standard output, or on standard error (korvane-render's report when a picture
// goes to standard output); a failed write is complained about, and the run then fails (false).
bool print(std::string_view text, bool to_standard_error = false);

}  // namespace korvane
