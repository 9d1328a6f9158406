#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

// What korvane-render was asked to do.
struct RenderOptions {
    int16_t plot = 0;
    uint32_t max_iter = 0;  // 0: the plot's own limit
    bool scan = false;
    bool logged = false;
    bool ega = false;
    bool json = false;
    std::string png;
    bool help = false;
    bool version = false;
};

// The options, or the one-line message that says which argument is wrong and what is allowed.
struct ParsedOptions {
    RenderOptions options;
    std::string error;
};

ParsedOptions parse_render_options(const std::vector<std::string>& arguments);

extern const char* const render_usage;

}  // namespace korvane
