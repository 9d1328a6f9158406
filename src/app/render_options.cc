#include "app/render_options.hh"

#include <charconv>
#include <map>
#include <set>

#include "plots/preset_table.hh"

namespace korvane {

const char* const render_usage =
    "usage: korvane-render [options]\n"
    "Renders one plot without interaction and prints its run report.\n"
    "\n"
    "  --plot N          preset plot 0..34 (default 0); all with --compare\n"
    "  --max-iter M      iteration limit 1..131072 (default: the plot's own)\n"
    "  --scan            complete scan instead of the contour plot\n"
    "  --logged          logged colours\n"
    "  --ega             the 640x350 screen\n"
    "  --png FILE        write the final screen as a PNG, one pixel per screen pixel\n"
    "  --json            print one JSON object instead of the report\n"
    "  --threads N       run the complete scan on N threads (1..64), same result\n"
    "  --cycle-check     find inside points by their repeating orbits, same result\n"
    "  --compare         run the contour plot and the complete scan and compare them\n"
    "  --diff-png FILE   with --compare: the scan dimmed, the contour plot's wrong pixels bright\n"
    "  --help            show this text\n"
    "  --version         show the version\n";

namespace {

bool parse_number(const std::string& text, long low, long high, long& value)
{
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value >= low && value <= high;
}

// Checks that hold between flags, once all are read.
std::string check_combination(const RenderOptions& options)
{
    if (options.png == "-" && options.diff_png == "-")
        return "--png - and --diff-png - cannot both go to standard output";
    if (options.all_plots && !options.compare)
        return "--plot all needs --compare";
    if (!options.diff_png.empty() && !options.compare)
        return "--diff-png needs --compare";
    if (!options.diff_png.empty() && options.all_plots)
        return "--diff-png needs a single plot, not --plot all";
    if (options.compare && options.scan)
        return "--compare runs the complete scan itself; leave out --scan";
    if (options.compare && !options.png.empty())
        return "--png shows one plot; with --compare use --diff-png";
    if (options.threads > 1 && !options.scan && !options.compare)
        return "--threads applies to the complete scan: add --scan or --compare";
    return {};
}

}  // namespace

ParsedOptions parse_render_options(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    RenderOptions& options = parsed.options;
    std::set<std::string> seen;

    // Each flag, and whether it takes a value.
    static const std::map<std::string, bool> flags = {
        {"--plot", true},     {"--max-iter", true}, {"--png", true},         {"--threads", true},
        {"--diff-png", true}, {"--scan", false},    {"--logged", false},     {"--ega", false},
        {"--json", false},    {"--compare", false}, {"--cycle-check", false}, {"--help", false},
        {"--version", false},
    };

    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string flag = arguments[i];
        std::string value;
        bool has_value = false;
        if (const auto equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag.resize(equals);
            has_value = true;
        }
        const auto fail = [&](const std::string& message) {
            parsed.error = message;
            return parsed;
        };

        const auto known = flags.find(flag);
        if (known == flags.end())
            return fail("unknown argument '" + arguments[i] + "' (see --help)");
        if (!seen.insert(flag).second)
            return fail(flag + " given more than once");
        if (!known->second) {
            if (has_value)
                return fail(flag + " takes no value");
        } else if (!has_value) {
            if (i + 1 >= arguments.size())
                return fail(flag + " needs a value");
            value = arguments[++i];
        }

        long number = 0;
        if (flag == "--plot") {
            if (value == "all")
                options.all_plots = true;
            else if (parse_number(value, 0, last_plot_number, number))
                options.plot = static_cast<int16_t>(number);
            else
                return fail("--plot '" + value + "' is not a plot number 0..34 (or all, with --compare)");
        } else if (flag == "--max-iter") {
            if (!parse_number(value, lowest_max_iter, highest_max_iter, number))
                return fail("--max-iter '" + value + "' is not a whole number 1..131072");
            options.max_iter = static_cast<uint32_t>(number);
        } else if (flag == "--threads") {
            if (!parse_number(value, 1, most_threads, number))
                return fail("--threads '" + value + "' is not a whole number 1..64");
            options.threads = static_cast<int>(number);
        } else if (flag == "--png" || flag == "--diff-png") {
            if (value.empty())
                return fail(flag + " needs a file name");
            (flag == "--png" ? options.png : options.diff_png) = value;
        } else {
            bool& set = flag == "--scan"          ? options.scan
                        : flag == "--logged"      ? options.logged
                        : flag == "--ega"         ? options.ega
                        : flag == "--json"        ? options.json
                        : flag == "--compare"     ? options.compare
                        : flag == "--cycle-check" ? options.cycle_check
                        : flag == "--help"        ? options.help
                                                  : options.version;
            set = true;
        }
    }
    if (!options.help && !options.version)
        parsed.error = check_combination(options);
    return parsed;
}

}  // namespace korvane
