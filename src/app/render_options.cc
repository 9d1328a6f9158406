#include "app/render_options.hh"

#include <charconv>
#include <set>

#include "plots/preset_table.hh"

namespace korvane {

const char* const render_usage =
    "usage: korvane-render [options]\n"
    "Renders one plot without interaction and prints its run report.\n"
    "\n"
    "  --plot N        preset plot 0..34 (default 0)\n"
    "  --max-iter M    iteration limit 1..131072 (default: the plot's own)\n"
    "  --scan          complete scan instead of the contour plot\n"
    "  --logged        logged colours\n"
    "  --ega           the 640x350 screen\n"
    "  --png FILE      write the final screen as a PNG, one pixel per screen pixel\n"
    "  --json          print one JSON object instead of the report\n"
    "  --help          show this text\n"
    "  --version       show the version\n";

namespace {

bool parse_number(const std::string& text, long low, long high, long& value)
{
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty() && text[0] != '-' && text[0] != '+' &&
           value >= low && value <= high;
}

}  // namespace

ParsedOptions parse_render_options(const std::vector<std::string>& arguments)
{
    ParsedOptions parsed;
    RenderOptions& options = parsed.options;
    std::set<std::string> seen;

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

        static const std::set<std::string> takes_value = {"--plot", "--max-iter", "--png"};
        static const std::set<std::string> switches = {"--scan", "--logged", "--ega", "--json", "--help",
                                                       "--version"};
        if (!takes_value.count(flag) && !switches.count(flag))
            return fail("unknown argument '" + arguments[i] + "' (see --help)");
        if (!seen.insert(flag).second)
            return fail(flag + " given more than once");
        if (switches.count(flag)) {
            if (has_value)
                return fail(flag + " takes no value");
        } else if (!has_value) {
            if (i + 1 >= arguments.size())
                return fail(flag + " needs a value");
            value = arguments[++i];
        }

        long number = 0;
        if (flag == "--plot") {
            if (!parse_number(value, 0, last_plot_number, number))
                return fail("--plot '" + value + "' is not a plot number 0..34");
            options.plot = static_cast<int16_t>(number);
        } else if (flag == "--max-iter") {
            if (!parse_number(value, lowest_max_iter, highest_max_iter, number))
                return fail("--max-iter '" + value + "' is not a whole number 1..131072");
            options.max_iter = static_cast<uint32_t>(number);
        } else if (flag == "--png") {
            if (value.empty())
                return fail("--png needs a file name");
            options.png = value;
        } else if (flag == "--scan") {
            options.scan = true;
        } else if (flag == "--logged") {
            options.logged = true;
        } else if (flag == "--ega") {
            options.ega = true;
        } else if (flag == "--json") {
            options.json = true;
        } else if (flag == "--help") {
            options.help = true;
        } else if (flag == "--version") {
            options.version = true;
        }
    }
    return parsed;
}

}  // namespace korvane
