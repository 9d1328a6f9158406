#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/free_options.hh"

namespace korvane {

// What korvane-render was asked to do.
struct RenderOptions {
    int16_t plot = 0;
    bool all_plots = false;  // --plot all, with --compare
    bool plot_given = false;
    uint32_t max_iter = 0;   // 0: the plot's own limit
    bool scan = false;
    bool logged = false;
    bool ega = false;
    bool json = false;
    std::string png;
    std::string counts;  // a free view's escape counts, as a NumPy array
    int threads = 1;
    bool threads_given = false;
    FreeOptions free;  // any of them makes the run a free view
    bool cycle_check = false;
    bool compare = false;
    std::string diff_png;
    std::optional<std::pair<uint32_t, uint32_t>> rows;  // a free view's rows [first, second) alone
    std::string join;                                   // the PNG the parts are joined into
    std::vector<std::string> parts;                     // the arguments that are not flags: --join's
    bool help = false;
    bool version = false;
};

// The options, or the one-line message that says which argument is wrong and what is allowed.
struct ParsedOptions {
    RenderOptions options;
    std::string error;
};

ParsedOptions parse_render_options(const std::vector<std::string>& arguments);

// The arguments of korvane --explore, read by the same table: the view and colour flags alone,
// each value checked as korvane-render checks it; what must hold between them is the
// explorer's to check.
ParsedOptions parse_explore_flags(const std::vector<std::string>& arguments);
// Those flags with their values' names, "--plot N, --max-iter M, ...", for korvane's usage.
std::string explore_flag_names();

inline constexpr int most_threads = 64;
// A difference picture holds each band colour twice, dimmed and wrong, in at most 256.
inline constexpr uint16_t most_diff_bands = 127;

// What --help prints: every flag, from the same table the parsing reads.
std::string render_usage();

}  // namespace korvane
