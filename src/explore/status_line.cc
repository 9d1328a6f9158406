#include "explore/status_line.hh"

#include <algorithm>
#include <cmath>

#include "base/band_palette.hh"
#include "base/console_sink.hh"

namespace korvane {

namespace {

// Enough significant digits that neighbouring pixels read differently, and no more.
int digits_for(const ExploreView& view, PixelSize size)
{
    const ViewPlace& place = view.place;
    const long double step = place.span / std::max(size.width, 2u);
    const long double largest = std::max({std::fabs(place.center.re), std::fabs(place.center.im), place.span});
    const int digits = static_cast<int>(std::ceil(std::log10(largest / step))) + 1;
    return std::clamp(digits, 4, 21);
}

// One thing the status tells, in full and in a shorter form.
struct Item {
    std::string full;
    std::string brief;
};

// A word on the last action comes first, so that a narrow window shows it; in brief, what
// it says before its reasons.
std::vector<Item> items_of(const StatusFacts& facts)
{
    const ExploreView& view = facts.view;
    const ViewPlace& place = view.place;
    std::vector<Item> items;
    const auto add = [&](const std::string& full, const std::string& brief = {}) {
        items.push_back(Item{full, brief.empty() ? full : brief});
    };
    if (!facts.message.empty())
        add(facts.message, facts.message.substr(0, facts.message.find(": ")));
    if (view.julia)
        add(format_text("Julia %.6Lg%+.6Lgi", view.julia->re, view.julia->im));
    const int digits = digits_for(view, facts.size);
    add(format_text("%.*Lg %+.*Lgi", digits, place.center.re, digits, place.center.im));
    add(format_text("span %.3Lg", place.span));
    add(format_text("zoom %.3Lg", facts.zoom));
    add(format_text("limit %u", view.max_iter));
    add(std::string(view.scan ? "scan" : "contour") + (view.colors == ColorScheme::logged ? " logged" : ""));
    if (view.bands != classic_bands || view.palette != 0) {
        const unsigned bands = view.bands;
        const char* palette = built_in_palettes()[view.palette].name.c_str();
        add(format_text("%u bands of %s", bands, palette), format_text("%u %s", bands, palette));
    }
    if (facts.counters) {
        const auto points = static_cast<unsigned long long>(facts.counters->points_calculated);
        const double share =
            100.0 * static_cast<double>(points) / static_cast<double>(facts.size.area());
        add(format_text("%llu points (%.1f%%)", points, share), format_text("%.1f%% evaluated", share));
        add(format_text("%.3f s", facts.seconds));
    } else {
        add(format_text("tracing %.1f s", facts.seconds));
    }
    if (facts.comparing && facts.differing) {
        const auto pixels = static_cast<unsigned long long>(*facts.differing);
        add(format_text("differs from the %s at %llu pixels", view.scan ? "contour plot" : "scan", pixels),
            format_text("%llu pixels differ", pixels));
    } else if (facts.comparing) {
        add("comparing");
    }
    return items;
}

int width_of(const std::string& text)
{
    return static_cast<int>(text.size());
}

struct Layout {
    bool brief = false;
    int columns = 0;
    int rows = 1;
    bool cut = false;  // the last line ends before the first item it cannot hold, and every line at the width
};

// The items in turn on up to `rows` lines: each line takes what fits after what it has, and
// the last one the rest. The message is set off from the view by a bar where they share a line.
std::vector<std::string> laid_out(const std::vector<Item>& items, bool has_message, const Layout& layout)
{
    std::vector<std::string> lines{""};
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& text = layout.brief ? items[i].brief : items[i].full;
        std::string& line = lines.back();
        const std::string joint = line.empty() ? "" : i == 1 && has_message ? " | " : layout.brief ? " " : "  ";
        if (!line.empty() && width_of(line) + width_of(joint) + width_of(text) > layout.columns) {
            if (static_cast<int>(lines.size()) < layout.rows) {
                lines.push_back(text);
                continue;
            }
            if (layout.cut)
                break;
        }
        line += joint + text;
    }
    if (layout.cut)
        for (std::string& line : lines)
            line.resize(std::min(line.size(), static_cast<size_t>(std::max(layout.columns, 0))));
    return lines;
}

bool fits(const std::vector<std::string>& lines, int columns)
{
    return std::ranges::all_of(lines, [&](const std::string& line) { return width_of(line) <= columns; });
}

}  // namespace

std::vector<std::string> status_lines(const StatusFacts& facts, int columns, int rows)
{
    const std::vector<Item> items = items_of(facts);
    const bool has_message = !facts.message.empty();
    // One line in full, then in brief; then more lines in full, then in brief; then cut short.
    for (const int lines : {1, rows}) {
        for (const bool brief : {false, true}) {
            std::vector<std::string> laid = laid_out(items, has_message, {brief, columns, lines});
            if (fits(laid, columns))
                return laid;
        }
    }
    return laid_out(items, has_message, {true, columns, rows, true});
}

}  // namespace korvane
