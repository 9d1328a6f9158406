#pragma once

#include <string>
#include <vector>

namespace korvane {

// What korvane's arguments ask for: the classic program, its usage or version, or the
// explorer with the arguments that are its to read; or the one line that refuses them.
struct KorvaneArguments {
    enum class Asked { classic, help, version, explore };
    Asked asked = Asked::classic;
    std::vector<std::string> explore;  // all the arguments but --explore
    std::string error;
};

// --help, -h and --version alone or together, --help winning; or --explore anywhere, with
// korvane-render's view flags around it, unless --help asks for the usage.
KorvaneArguments read_korvane_arguments(const std::vector<std::string>& arguments);

// What --help prints.
std::string korvane_usage();

}  // namespace korvane
