/*
 * Reads korvane-render's command line, and the share of it that the explorer takes, into
 * RenderOptions. One table drives it all: the parser finds each flag's row there and calls the
 * function the row holds, and the usage text and the explorer's list of flags are built from the
 * same rows. Faults travel as strings, empty when there is none, and the first one ends the
 * reading. A value is checked as its flag is read; what must hold between flags is checked after
 * the last one, since flags may come in any order.
 */
#include "app/render_options.hh"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <string_view>

#include "app/view_derivation.hh"
#include "files/pending_file.hh"
#include "plots/free_view.hh"
#include "plots/preset_table.hh"

namespace korvane {

namespace {

bool parse_number(const std::string& text, long low, long high, long& value)
{
    // from_chars would take a minus sign, so the first character has to be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The number must use up the whole text, so "12x" fails, and one too large for a long gives an
    // error instead of wrapping. "12x" still leaves 12 in value, so callers use it only when the
    // result is true.
    return error == std::errc() && stop == end && value >= low && value <= high;
}

// What a flag does with its value: an empty string, or what is wrong with the value.
using ApplyFlag = std::string (*)(std::string_view flag, const std::string& value, RenderOptions& options);

std::string set_plot(std::string_view, const std::string& value, RenderOptions& options)
{
    long number = 0;
    // Tells a given --plot 0 from the default, which is 0 too.
    options.plot_given = true;
    if (value == "all")
        options.all_plots = true;
    else if (parse_number(value, 0, last_plot_number, number))
        options.plot = static_cast<int16_t>(number);
    else
        return "--plot '" + value + "' is not a plot number 0..34 (or all, with --compare)";
    return {};
}

// Accepts the free views' upper limit whatever flags have come so far, because the kind of run is
// known only once all are read. A field left at 0 means that no limit was given.
std::string set_max_iter(std::string_view, const std::string& value, RenderOptions& options)
{
    long number = 0;
    if (!parse_number(value, lowest_max_iter, highest_free_max_iter, number))
        return "--max-iter '" + value + "' is not a whole number 1..131072 (1..1073741824 for free views)";
    options.max_iter = static_cast<uint32_t>(number);
    return {};
}

std::string set_threads(std::string_view, const std::string& value, RenderOptions& options)
{
    long number = 0;
    if (!parse_number(value, 1, most_threads, number))
        return "--threads '" + value + "' is not a whole number 1..64";
    options.threads = static_cast<int>(number);
    // Tells --threads 1 from the default of 1.
    options.threads_given = true;
    return {};
}

// The range is half open: 0:100 is rows 0 to 99, and FROM < TO keeps it from being empty. A side
// left out, as in "5:", fails in parse_number, and so does a second colon. Whether TO fits the
// picture is left to check_combination, since --size may come later.
std::string set_rows(std::string_view, const std::string& value, RenderOptions& options)
{
    const size_t colon = value.find(':');
    long first = 0;
    long end = 0;
    if (colon == std::string::npos || !parse_number(value.substr(0, colon), 0, largest_free_side, first) ||
        !parse_number(value.substr(colon + 1), 1, largest_free_side, end) || first >= end)
        return "--rows '" + value + "' is not FROM:TO, whole numbers with FROM < TO <= 65535";
    options.rows = std::pair{static_cast<uint32_t>(first), static_cast<uint32_t>(end)};
    return {};
}

// The field is a template argument, so that each file flag gets a plain function that fits
// ApplyFlag. An empty name is refused because an empty field means that the flag was not given.
template <std::string RenderOptions::*file>
std::string set_file(std::string_view flag, const std::string& value, RenderOptions& options)
{
    if (value.empty())
        return std::string(flag) + " needs a file name";
    if (std::string fault = forgotten_value_fault(flag, value); !fault.empty())
        return fault;
    options.*file = value;
    return {};
}

// The value is ignored here: read_flags has already refused one for a flag that takes none.
template <bool RenderOptions::*setting>
std::string switch_on(std::string_view, const std::string&, RenderOptions& options)
{
    options.*setting = true;
    return {};
}

// A free view's flag, read into its field of the free options.
template <auto read, auto field>
std::string set_free(std::string_view flag, const std::string& value, RenderOptions& options)
{
    return read(flag, value, options.free.*field);
}

// Whether korvane --explore takes a flag too: the view and colour flags, which say what to
// trace and how to draw it, but not what to write or to compare.
enum class Explorer { takes, refuses };
constexpr Explorer view_flag = Explorer::takes;
constexpr Explorer render_flag = Explorer::refuses;

// One flag: its names, the name of its value (none: it takes no value), what it does, whether
// the explorer takes it, and what the usage says of it.
struct FlagRule {
    std::string_view name;
    // Empty when there is none.
    std::string_view short_name;
    // Empty for a switch: read_flags then leaves the next argument alone and refuses --flag=value.
    std::string_view value_name;
    ApplyFlag apply;
    Explorer explorer;
    // A line break in it begins a new indented line in the usage.
    std::string_view meaning;
};

// The order of the rows is their order in the usage and in the explorer's list. read_flags knows a
// flag by its row's address, so each flag needs exactly one row.
constexpr std::array flag_rules = {
    FlagRule{"--plot", "", "N", set_plot, view_flag, "preset plot 0..34 (default 0); all with --compare"},
    FlagRule{"--max-iter", "", "M", set_max_iter, view_flag,
             "iteration limit 1..131072, up to 1073741824 for free views\n(default: the plot's own)"},
    FlagRule{"--scan", "", "", switch_on<&RenderOptions::scan>, view_flag,
             "complete scan instead of the contour plot"},
    FlagRule{"--logged", "", "", switch_on<&RenderOptions::logged>, view_flag, "logged colours"},
    FlagRule{"--ega", "", "", switch_on<&RenderOptions::ega>, render_flag, "the 640x350 screen"},
    FlagRule{"--png", "", "FILE", set_file<&RenderOptions::png>, render_flag,
             "write the final screen as a PNG, one pixel per screen pixel, - for\n"
             "standard output; a free view's is written row by row as it is made"},
    FlagRule{"--counts", "", "FILE", set_file<&RenderOptions::counts>, render_flag,
             "a free view: every pixel's escape count as a NumPy array (.npy, uint32,\n"
             "rows by columns, 4294967295 inside), written as it is made; - for\n"
             "standard output"},
    FlagRule{"--json", "", "", switch_on<&RenderOptions::json>, render_flag,
             "print the report as one JSON object on one line"},
    FlagRule{"--threads", "", "N", set_threads, view_flag,
             "N threads (1..64), same result: the complete scan of a classic plot,\n"
             "any free view (default there: every core)"},
    FlagRule{"--cycle-check", "", "", switch_on<&RenderOptions::cycle_check>, view_flag,
             "find inside points by their repeating orbits, same result"},
    FlagRule{"--compare", "", "", switch_on<&RenderOptions::compare>, render_flag,
             "run the contour plot and the complete scan and compare them"},
    FlagRule{"--diff-png", "", "FILE", set_file<&RenderOptions::diff_png>, render_flag,
             "with --compare: the scan dimmed, the contour plot's wrong pixels red to yellow"},
    FlagRule{"--size", "", "WxH", set_free<read_size, &FreeOptions::size>, render_flag,
             "a free view: the picture's size, 1..65535 each way; a preset's window\n"
             "is widened to its shape"},
    FlagRule{"--window", "", "XMIN,XMAX,YMIN,YMAX", set_free<read_window, &FreeOptions::window>, view_flag,
             "a free view: the window on the plane, drawn as given"},
    FlagRule{"--center", "", "RE,IM", set_free<read_point, &FreeOptions::center>, view_flag,
             "a free view: the window's centre, with --span"},
    FlagRule{"--span", "", "WIDTH", set_free<read_span, &FreeOptions::span>, view_flag,
             "a free view: the window's width, the height from square pixels"},
    FlagRule{"--julia", "", "RE,IM", set_free<read_point, &FreeOptions::julia>, view_flag,
             "a free view: the Julia set of c = RE + IM i over the window (default:\n"
             "the whole set, centred on 0)"},
    FlagRule{"--bands", "", "N", set_free<read_bands, &FreeOptions::bands>, view_flag,
             "a free view: N colour bands, 2..255 (default 15), inside black"},
    FlagRule{"--palette", "", "NAME|FILE", set_free<read_palette, &FreeOptions::palette>, view_flag,
             "a free view: the bands' colours, spread round the palette: vga (the\n"
             "default), ocean, fire, grey, rainbow, or a palette file"},
    FlagRule{"--supersample", "", "K", set_free<read_supersample, &FreeOptions::supersample>, render_flag,
             "a free view traced at K times the size (2..4) and averaged down to a\n"
             "truecolour PNG"},
    FlagRule{"--rows", "", "FROM:TO", set_rows, render_flag,
             "a free view's rows FROM to TO - 1 alone, as in the whole picture,\n"
             "in a PNG that says which strip of which picture it is; its counts\n"
             "are those of the tile rows it takes"},
    FlagRule{"--join", "", "OUT PARTS...", set_file<&RenderOptions::join>, render_flag,
             "join the PNGs of --rows, one picture's strips from the top down,\n"
             "into the PNG OUT (- for standard output), all checked first"},
    FlagRule{"--help", "-h", "", switch_on<&RenderOptions::help>, render_flag, "show this text"},
    FlagRule{"--version", "", "", switch_on<&RenderOptions::version>, render_flag, "show the version"},
};

// Gives the flag's row in the table, which lives as long as the program, or null for an unknown
// name. The whole name must match: no abbreviation is taken.
const FlagRule* rule_named(std::string_view name)
{
    for (const FlagRule& rule : flag_rules)
        if (name == rule.name || (!rule.short_name.empty() && name == rule.short_name))
            return &rule;
    return nullptr;
}

// Checks that hold between flags, once all are read.
std::string check_combination(const RenderOptions& options)
{
    // Two files written to one stream would run into each other.
    if (options.png == "-" && options.diff_png == "-")
        return "--png - and --diff-png - cannot both go to standard output";
    if (options.png == "-" && options.counts == "-")
        return "--png - and --counts - cannot both go to standard output";
    // Else the second file written would take the first one's place.
    if (!options.png.empty() && !options.counts.empty() && options.png != "-" &&
        PendingFile::same_destination(options.png, options.counts))
        return "--png and --counts name the same file, '" + options.counts + "': each needs its own";
    if (options.all_plots && !options.compare)
        return "--plot all needs --compare";
    if (!options.diff_png.empty() && !options.compare)
        return "--diff-png needs --compare";
    // Comes after the check for --compare, so --plot all with --diff-png but without --compare is
    // told of --compare first.
    if (!options.diff_png.empty() && options.all_plots)
        return "--diff-png needs a single plot, not --plot all";
    if (options.compare && options.scan)
        return "--compare runs the complete scan itself; leave out --scan";
    if (options.compare && options.free.supersample)
        return "--compare compares the traced pictures; leave out --supersample";
    if (options.compare && !options.png.empty())
        return "--png shows one plot; with --compare use --diff-png";
    // Without --bands this compares 0 and passes. At the limit, two shades of 127 bands take 254
    // palette entries.
    if (!options.diff_png.empty() && options.free.bands.value_or(0) > most_diff_bands)
        return "--diff-png shows at most 127 bands";
    // This and the like check for --counts must stand before the free view's branch, which returns
    // on its own; a classic plot would otherwise get past them.
    if (options.rows && !is_free_run(options))
        return "--rows is for free views: give --size, --window, --center or --julia";
    if (options.rows && options.compare)
        return "--rows makes a band of a picture; leave out --compare";
    if (!options.counts.empty() && !is_free_run(options))
        return "--counts is for free views: give --size, --window, --center or --julia";
    if (!options.counts.empty() && options.compare)
        return "--counts holds one plot's counts; leave out --compare";
    // A free view is done here, so the rule about --threads at the end holds for classic plots
    // alone: a free view may use threads without --scan.
    if (is_free_run(options)) {
        if (std::string fault = free_combination_fault(options); !fault.empty())
            return fault;
        // The view is worked out only after its flags have passed together. Its height is needed
        // because the picture's size need not come from --size.
        const uint32_t height = free_view_of(options).size.height;
        // TO is one past the last row, so a picture of 480 rows takes 0:480 but not 0:481.
        if (options.rows && options.rows->second > height)
            return "--rows " + std::to_string(options.rows->first) + ":" + std::to_string(options.rows->second) +
                   " goes past the picture's " + std::to_string(height) + " rows";
        return {};
    }
    // --threads 1 passes without either flag, being what the run would use anyway.
    if (options.threads > 1 && !options.scan && !options.compare)
        return "--threads applies to the complete scan: add --scan or --compare";
    return {};
}

}  // namespace

std::string render_usage()
{
    // Each meaning begins after 20 characters: two spaces, 17 for the names and one between.
    constexpr size_t names_width = 17;
    std::string text = "usage: korvane-render [options]\n"
                       "Renders one plot without interaction and prints its run report.\n"
                       "A free view (--size, --window, --center, --julia, --bands, --palette,\n"
                       "--supersample, or a limit above 131072) is any window at any size, tiled\n"
                       "on every core; --plot gives it a preset's.\n"
                       "\n";
    for (const FlagRule& rule : flag_rules) {
        std::string names(rule.name);
        if (!rule.short_name.empty())
            names.append(", ").append(rule.short_name);
        if (!rule.value_name.empty())
            names.append(" ").append(rule.value_name);
        // A long name has its meaning on the next line; a meaning's further lines line up.
        const std::string indent(2 + names_width + 1, ' ');
        text.append("  ").append(names);
        // "--max-iter M" has 12 characters and gets 6 spaces after it; "--window
        // XMIN,XMAX,YMIN,YMAX" has 28, so its meaning moves to the next line. Names of exactly 17
        // still fit, with one space.
        if (names.size() > names_width)
            text.append("\n").append(indent);
        else
            text.append(names_width + 1 - names.size(), ' ');
        for (const char letter : rule.meaning) {
            text.push_back(letter);
            if (letter == '\n')
                text.append(indent);
        }
        text.append("\n");
    }
    return text;
}

namespace {

// Each flag read into the options as the table says, and the arguments that are not flags
// kept as parts; what must hold between the flags is left to the caller. The explorer refuses
// the flags that it does not take.
ParsedOptions read_flags(const std::vector<std::string>& arguments, bool exploring, std::set<const FlagRule*>& seen)
{
    ParsedOptions parsed;
    RenderOptions& options = parsed.options;
    const std::string with = exploring ? " with --explore" : "";
    // The options read so far go back along with the message, so a caller must look at error
    // before it uses them.
    const auto fail = [&](const std::string& message) {
        parsed.error = message;
        return parsed;
    };

    for (size_t i = 0; i < arguments.size(); ++i) {
        // An empty argument counts as a part too. A lone "-" does not: outside a flag's value it
        // is looked up as a flag and refused as unknown.
        if (arguments[i].empty() || arguments[i][0] != '-') {
            options.parts.push_back(arguments[i]);
            continue;
        }
        std::string flag = arguments[i];
        std::string value;
        bool has_value = false;
        // Only the first '=' splits, so a file name may hold others: --png=a=b.png gives
        // "a=b.png". A short flag is not split, so "-h=x" is unknown. has_value tells "--png=", an
        // empty value, from "--png", which takes the next argument.
        if (const auto equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag.resize(equals);
            has_value = true;
        }

        const FlagRule* rule = rule_named(flag);
        if (rule == nullptr)
            return fail("unknown argument '" + arguments[i] + "'" + with + " (see --help)");
        const std::string name(rule->name);
        if (exploring && rule->explorer == Explorer::refuses)
            return fail(name + " makes no sense with --explore, which takes the view and colour flags alone");
        // The set holds rows, not the names as typed, so -h after --help is a repeat.
        if (!seen.insert(rule).second)
            return fail(name + " given more than once");
        if (rule->value_name.empty()) {
            if (has_value)
                return fail(name + " takes no value");
        } else if (!has_value) {
            if (i + 1 >= arguments.size())
                return fail(name + " needs a value");
            // Taken even if it begins with a dash, as in --center -0.5,0 or --png -. Moving i on
            // keeps the loop from reading the value again as a flag or a part.
            value = arguments[++i];
        }
        // Passes the table's name, so that messages give the long form.
        if (std::string error = rule->apply(rule->name, value, options); !error.empty())
            return fail(error);
    }
    // Waits for the end because --join may come after some of the parts. With --explore --join is
    // refused, so there any part is an error.
    if (!options.parts.empty() && options.join.empty())
        return fail("unknown argument '" + options.parts.front() + "'" + with + " (see --help)");
    return parsed;
}

}  // namespace

ParsedOptions parse_render_options(const std::vector<std::string>& arguments)
{
    std::set<const FlagRule*> seen;
    ParsedOptions parsed = read_flags(arguments, false, seen);
    const RenderOptions& options = parsed.options;
    // --help and --version skip the checks between flags, but a fault met in reading any flag
    // still comes first.
    if (!parsed.error.empty() || options.help || options.version)
        return parsed;
    // seen counts --join itself, so more than one means that another flag was given.
    if (!options.join.empty() && seen.size() > 1)
        parsed.error = "--join takes OUT and the parts alone, no other flag";
    else if (!options.join.empty() && options.parts.empty())
        parsed.error = "--join needs the parts to join after OUT";
    else if (options.join.empty())
        parsed.error = check_combination(options);
    return parsed;
}

// Here seen serves only to catch repeats within read_flags.
ParsedOptions parse_explore_flags(const std::vector<std::string>& arguments)
{
    std::set<const FlagRule*> seen;
    return read_flags(arguments, true, seen);
}

std::string explore_flag_names()
{
    std::string names;
    for (const FlagRule& rule : flag_rules) {
        if (rule.explorer == Explorer::refuses)
            continue;
        // Asks whether the text is empty, not whether this is the first row, so that refused rows
        // at the table's start would leave no stray comma.
        if (!names.empty())
            names += ", ";
        names.append(rule.name);
        if (!rule.value_name.empty())
            names.append(" ").append(rule.value_name);
    }
    return names;
}

}  // namespace korvane
