#pragma once

#include "app/render_options.hh"

namespace korvane {

// korvane-render for a free view: tiled on every core (or --threads), the PNG streamed band
// by band, a progress bar on a watched standard error, and SIGINT or SIGTERM ending it at
// once with no file left. The exit status.
int render_free(const RenderOptions& options);

}  // namespace korvane
