#pragma once

namespace korvane {

// Installs korvane-render's answers to signals, at the start of main().
void answer_render_signals();

}  // namespace korvane
