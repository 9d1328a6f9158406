#pragma once

#include "screens/page_context.hh"

namespace korvane {

// The page where the plot and the iteration limit are chosen. Returns with the leaving key
// in key_code and the plot to make in the run state.
void plot_chooser(PageContext& pages);

}  // namespace korvane
