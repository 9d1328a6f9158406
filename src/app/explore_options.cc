#include "app/explore_options.hh"

#include <algorithm>
#include <thread>

#include "app/render_options.hh"
#include "app/view_derivation.hh"
#include "base/band_palette.hh"

namespace korvane {

namespace {

// The built-in palette's place among them; none for a palette file, which the explorer's
// palette key cannot step from.
std::optional<size_t> built_in_index(const BandPalette& palette)
{
    const auto& palettes = built_in_palettes();
    for (size_t i = 0; i < palettes.size(); ++i)
        if (palettes[i].name == palette.name)
            return i;
    return std::nullopt;
}

// Checks that hold between the flags, or of what the explorer cannot show.
std::string explore_fault(const RenderOptions& options)
{
    if (options.all_plots)
        return "--plot all is for --compare; --explore starts from one plot 0..34";
    if (options.free.palette && !built_in_index(*options.free.palette))
        return "--palette '" + options.free.palette->name + "': the explorer takes the built-in palettes (" +
               built_in_palette_names() + ")";
    return free_combination_fault(options);
}

// The view as korvane-render derives it, but for its size, which is the terminal's, and its
// colours, which are the explorer's own unless given.
ExploreStart start_of(const RenderOptions& options)
{
    const FreeOptions& flags = options.free;
    ExploreStart start;
    start.preset = options.plot;
    start.view.max_iter = limit_of(options);
    start.view.julia = flags.julia;
    start.view.scan = options.scan;
    start.view.colors = options.logged ? ColorScheme::logged : ColorScheme::cyclic;
    start.view.bands = flags.bands.value_or(start.view.bands);
    start.view.palette = flags.palette ? *built_in_index(*flags.palette) : start.view.palette;
    if (flags.center) {
        start.view.place = ViewPlace{*flags.center, *flags.span};
    } else {
        start.fit = asked_window(options);
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    start.threads = options.threads_given ? static_cast<unsigned>(options.threads)
                                          : std::min(cores, static_cast<unsigned>(most_threads));
    start.cycle_check = options.cycle_check;
    return start;
}

}  // namespace

std::string explore_usage()
{
    // The flags' names wrapped under the explorer's line.
    const std::string indent(15, ' ');
    std::string text = "  --explore    zoom into the set live in the terminal, from a view of\n" + indent +
                       "korvane-render's view and colour flags, read the same way:\n";
    std::string line;
    const std::string names = explore_flag_names();
    for (size_t start = 0; start < names.size();) {
        size_t end = names.find(", ", start);
        end = end == std::string::npos ? names.size() : end + 1;
        const std::string name = names.substr(start, end - start);
        if (!line.empty() && indent.size() + line.size() + 1 + name.size() > 90) {
            text += indent + line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + name;
        start = end + 1;
    }
    return text + indent + line + "\n" + indent + "(of the palettes, the built-in ones: " + built_in_palette_names() +
           ")\n";
}

ParsedExplore parse_explore_options(const std::vector<std::string>& arguments)
{
    ParsedExplore explore;
    const ParsedOptions parsed = parse_explore_flags(arguments);
    explore.error = parsed.error.empty() ? explore_fault(parsed.options) : parsed.error;
    if (explore.error.empty())
        explore.start = start_of(parsed.options);
    return explore;
}

}  // namespace korvane
