#pragma once

namespace korvane {

// Whether standard error is a terminal a person watches (for progress shown in place).
bool standard_error_is_terminal();

}  // namespace korvane
