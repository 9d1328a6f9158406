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

// The arguments after --explore: the view flags as korvane-render takes them (--plot,
// --window, --center with --span, --julia, --max-iter) and how to trace (--scan, --logged,
// --threads, --cycle-check).
ParsedExplore parse_explore_options(const std::vector<std::string>& arguments);

// Their lines in korvane's usage.
extern const char* const explore_usage;

}  // namespace korvane
