#pragma once

#include "app/render_options.hh"
#include "plots/free_view.hh"

namespace korvane {

// korvane-render for the free view the options ask for: tiled on every core (or --threads),
// the PNG streamed a piece of rows at a time, a progress bar on a watched standard error, and SIGINT or
// SIGTERM ending it at once with no file left. The exit status.
int render_free(const FreeView& view, const RenderOptions& options);

}  // namespace korvane
