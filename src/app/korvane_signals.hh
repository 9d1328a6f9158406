#pragma once

namespace korvane {

// Installs korvane's answers to signals, the classic program's and the explorer's, at the
// start of main().
void answer_korvane_signals();

}  // namespace korvane
