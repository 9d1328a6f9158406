#include "app/free_options.hh"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "plots/preset_table.hh"

namespace korvane {

namespace {

// A number as strtold reads it, the whole text and finite; nan, inf and hex are refused.
bool parse_real(const std::string& text, long double& value)
{
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtold(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno == 0 && std::isfinite(value);
}

bool parse_reals(const std::string& text, size_t count, std::vector<long double>& values)
{
    values.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        long double value = 0;
        if (!parse_real(text.substr(start, comma - start), value))
            return false;
        values.push_back(value);
        if (comma == std::string::npos)
            return values.size() == count;
        start = comma + 1;
    }
}

bool parse_side(const std::string& text, uint32_t& side)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    side = static_cast<uint32_t>(std::stoul(text));
    return side >= 1 && side <= largest_free_side;
}

}  // namespace

std::string read_window(std::string_view flag, const std::string& value, std::optional<FreeWindow>& window)
{
    std::vector<long double> values;
    if (!parse_reals(value, 4, values))
        return std::string(flag) + " '" + value + "' is not four finite numbers XMIN,XMAX,YMIN,YMAX";
    window = FreeWindow{values[0], values[1], values[2], values[3]};
    return {};
}

std::string read_point(std::string_view flag, const std::string& value,
                       std::optional<std::pair<long double, long double>>& point)
{
    std::vector<long double> values;
    if (!parse_reals(value, 2, values))
        return std::string(flag) + " '" + value + "' is not two finite numbers RE,IM";
    point = std::pair{values[0], values[1]};
    return {};
}

std::string read_span(std::string_view flag, const std::string& value, std::optional<long double>& span)
{
    long double number = 0;
    if (!parse_real(value, number) || !(number > 0))
        return std::string(flag) + " '" + value + "' is not a finite number above 0";
    span = number;
    return {};
}

std::string read_size(std::string_view flag, const std::string& value,
                      std::optional<std::pair<uint32_t, uint32_t>>& size)
{
    const size_t x = value.find('x');
    uint32_t width = 0;
    uint32_t height = 0;
    if (x == std::string::npos || !parse_side(value.substr(0, x), width) || !parse_side(value.substr(x + 1), height))
        return std::string(flag) + " '" + value + "' is not WxH with each side 1..65535";
    size = std::pair{width, height};
    return {};
}

bool is_free_run(const FreeRequest& request)
{
    return request.flags.any() || request.max_iter > highest_max_iter;
}

std::string free_combination_fault(const FreeRequest& request)
{
    const FreeOptions& flags = request.flags;
    if (flags.window && flags.center)
        return "--window and --center both give the window: choose one";
    if (flags.center.has_value() != flags.span.has_value())
        return "--center and --span go together";
    if (request.plot_given && (flags.window || flags.center))
        return "--plot gives a preset's window: leave it out with --window or --center";
    if (request.ega)
        return "--ega is the classic 640x350 screen; a free view takes --size";
    if (request.compare_all)
        return "--plot all compares the classic plots; leave out the free view's flags";
    return free_view_fault(free_view_of(request));
}

FreeView free_view_of(const FreeRequest& request)
{
    const plot_preset& preset = preset_table.at(static_cast<size_t>(request.plot));
    const FreeOptions& flags = request.flags;
    FreeView view;
    view.width = flags.size ? flags.size->first : uint32_t{640};
    view.height = flags.size ? flags.size->second : uint32_t{480};
    view.max_iter = request.max_iter != 0 ? request.max_iter : preset.iterations;
    if (flags.window)
        view.window = *flags.window;
    else if (flags.center)
        view.window = window_around(flags.center->first, flags.center->second, *flags.span, view.width, view.height);
    else
        view.window = FreeWindow{preset.x_min, preset.x_max, preset.y_min, preset.y_max};
    if (flags.julia) {
        view.julia = true;
        view.julia_re = flags.julia->first;
        view.julia_im = flags.julia->second;
    }
    return view;
}

}  // namespace korvane
