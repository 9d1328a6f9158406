#pragma once

#include <string>
#include <vector>

#include "explore/explorer_flow.hh"

namespace korvane {

// Where korvane --explore starts, or the one line that says which argument is wrong.
struct ParsedExplore {
    ExploreStart start;
    std::string error;
};

// The arguments after --explore: korvane-render's view and colour flags (--plot, --window,
// --center with --span, --julia, --max-iter, --bands, --palette, and how to trace: --scan,
// --logged, --threads, --cycle-check), read by its table, so that a view the explorer
// prints can be explored again as it was.
ParsedExplore parse_explore_options(const std::vector<std::string>& arguments);

// Their lines in korvane's usage.
std::string explore_usage();

}  // namespace korvane
