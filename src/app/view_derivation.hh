#pragma once

#include <cstdint>
#include <string>

#include "app/render_options.hh"
#include "plots/free_view.hh"
#include "plots/window_shape.hh"

namespace korvane {

// From what was asked to the free view drawn, in one place: korvane-render takes the whole
// view from here, and the explorer its start (the window as asked, the limit), each then
// handing the view down as it is.

// Whether the run is a free view: any of the free view's flags, or a limit beyond the
// classic plots' (a run is classic exactly when it has neither).
bool is_free_run(const RenderOptions& options);
// The window a view without --center asks for: --window's, drawn as given; else a Julia
// set's whole unless --plot gives a preset's, or the preset's, each widened to the picture.
AskedWindow asked_window(const RenderOptions& options);
// --max-iter's limit, else the preset's.
uint32_t limit_of(const RenderOptions& options);
// The view at --size (640x480 unless given): its window --center's and --span's around the
// centre, or the asked window at the size; the limit, the Julia set's c and the colours
// (--logged, --bands, --palette; 15 cyclic bands of vga unless given).
FreeView free_view_of(const RenderOptions& options);
// Faults between the flags, then those of the view itself (free_view_fault), as traced.
std::string free_combination_fault(const RenderOptions& options);

}  // namespace korvane
