#pragma once

#include "screens/page_context.hh"

namespace korvane {

// The first page, with the selected plot and the keys; F2 leads to the information page
// and back, F1 to the plot chooser. Returns with the key that leaves the pages in key_code.
void show_title_page(PageContext& pages);

}  // namespace korvane
