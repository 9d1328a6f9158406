#include "app/explore_options.hh"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <string_view>
#include <thread>

#include "app/free_options.hh"
#include "plots/preset_table.hh"

namespace korvane {

const char* const explore_usage =
    "  --explore    zoom into the set live in the terminal, from a view of these flags,\n"
    "               which korvane-render takes the same way:\n"
    "    --plot N                     a preset's window and limit (default 0)\n"
    "    --window XMIN,XMAX,YMIN,YMAX the window, shown whole\n"
    "    --center RE,IM --span WIDTH  the centre and the width across\n"
    "    --julia RE,IM                the Julia set of c\n"
    "    --max-iter M                 the iteration limit, 1..1073741824\n"
    "    --scan, --logged             a complete scan, logged colours\n"
    "    --threads N, --cycle-check   threads (default every core), the cycle check\n";

namespace {

bool whole_number(const std::string& text, long low, long high, long& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && text[0] != '-' && error == std::errc() && stop == end && value >= low && value <= high;
}

struct Parsing {
    FreeRequest request;
    ParsedExplore parsed;
    bool scan = false;
    bool logged = false;
    long threads = 0;
};

// What a flag does with its value: an empty string, or what is wrong with it.
using ApplyFlag = std::string (*)(std::string_view flag, const std::string& value, Parsing& parsing);

struct ExploreFlag {
    std::string_view name;
    bool takes_value;
    ApplyFlag apply;
};

std::string set_plot(std::string_view, const std::string& value, Parsing& parsing)
{
    long number = 0;
    if (!whole_number(value, 0, last_plot_number, number))
        return "--plot '" + value + "' is not a plot number 0..34";
    parsing.request.plot = static_cast<int16_t>(number);
    parsing.request.plot_given = true;
    return {};
}

std::string set_max_iter(std::string_view, const std::string& value, Parsing& parsing)
{
    long number = 0;
    if (!whole_number(value, lowest_max_iter, highest_free_max_iter, number))
        return "--max-iter '" + value + "' is not a whole number 1..1073741824";
    parsing.request.max_iter = static_cast<uint32_t>(number);
    return {};
}

std::string set_threads(std::string_view, const std::string& value, Parsing& parsing)
{
    if (!whole_number(value, 1, 64, parsing.threads))
        return "--threads '" + value + "' is not a whole number 1..64";
    return {};
}

template <auto read, auto field>
std::string set_free(std::string_view flag, const std::string& value, Parsing& parsing)
{
    return read(flag, value, parsing.request.flags.*field);
}

template <bool Parsing::*setting>
std::string switch_on(std::string_view, const std::string&, Parsing& parsing)
{
    parsing.*setting = true;
    return {};
}

std::string set_cycle_check(std::string_view, const std::string&, Parsing& parsing)
{
    parsing.parsed.start.cycle_check = true;
    return {};
}

constexpr std::array explore_flags{
    ExploreFlag{"--plot", true, set_plot},
    ExploreFlag{"--max-iter", true, set_max_iter},
    ExploreFlag{"--window", true, set_free<read_window, &FreeOptions::window>},
    ExploreFlag{"--center", true, set_free<read_point, &FreeOptions::center>},
    ExploreFlag{"--span", true, set_free<read_span, &FreeOptions::span>},
    ExploreFlag{"--julia", true, set_free<read_point, &FreeOptions::julia>},
    ExploreFlag{"--scan", false, switch_on<&Parsing::scan>},
    ExploreFlag{"--logged", false, switch_on<&Parsing::logged>},
    ExploreFlag{"--threads", true, set_threads},
    ExploreFlag{"--cycle-check", false, set_cycle_check},
};

ExploreStart start_of(const Parsing& parsing)
{
    const FreeView free = free_view_of(parsing.request);
    const FreeOptions& flags = parsing.request.flags;
    ExploreStart start = parsing.parsed.start;
    start.preset = parsing.request.plot;
    start.view.max_iter = free.max_iter;
    start.view.julia = free.julia;
    start.view.julia_re = free.julia_re;
    start.view.julia_im = free.julia_im;
    start.view.scan = parsing.scan;
    start.view.colors = parsing.logged ? ColorScheme::logged : ColorScheme::cyclic;
    if (flags.center) {
        start.view.place = ViewPlace{flags.center->first, flags.center->second, *flags.span};
    } else {
        start.fit = free.window;
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    start.threads = parsing.threads > 0 ? static_cast<unsigned>(parsing.threads) : std::min(cores, 64u);
    return start;
}

}  // namespace

ParsedExplore parse_explore_options(const std::vector<std::string>& arguments)
{
    Parsing parsing;
    std::set<std::string_view> seen;
    const auto fail = [&](const std::string& message) {
        parsing.parsed.error = message;
        return parsing.parsed;
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string flag = arguments[i];
        std::string value;
        bool has_value = false;
        if (const auto equals = flag.find('='); flag.starts_with("--") && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag.resize(equals);
            has_value = true;
        }
        const auto rule = std::ranges::find(explore_flags, flag, &ExploreFlag::name);
        if (rule == explore_flags.end())
            return fail("unknown argument '" + arguments[i] + "' with --explore (see --help)");
        if (!seen.insert(rule->name).second)
            return fail(flag + " given more than once");
        if (!rule->takes_value && has_value)
            return fail(flag + " takes no value");
        if (rule->takes_value && !has_value) {
            if (i + 1 >= arguments.size())
                return fail(flag + " needs a value");
            value = arguments[++i];
        }
        if (std::string error = rule->apply(rule->name, value, parsing); !error.empty())
            return fail(error);
    }
    if (std::string error = free_combination_fault(parsing.request); !error.empty())
        return fail(error);
    parsing.parsed.start = start_of(parsing);
    return parsing.parsed;
}

}  // namespace korvane
