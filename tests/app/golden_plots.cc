/*
 * Turns cases and their figures from table text into structs and back, and renders a case to get
 * its figures. Both readers share read_case_columns for the five leading columns; read_table then
 * takes five figures more. format_line writes the same ten columns in the same order, so a change
 * to the columns must be made on both sides.
 */
#include "app/golden_plots.hh"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/plot_render.hh"
#include "base/console_sink.hh"
#include "support/sha256.hh"

namespace korvane::golden {

namespace {

// The case columns: plot, limit, strategy, colours, height.
bool read_case_columns(std::istream& in, Case& c)
{
    int plot = 0;
    std::string strategy;
    std::string colours;
    if (!(in >> plot >> c.max_iter >> strategy >> colours >> c.height))
        return false;
    c.plot = static_cast<int16_t>(plot);
    c.scan = strategy == "scan";
    c.logged = colours == "logged";
    // The range check uses the int as read, not the narrowed c.plot: 65536 would narrow to 0 and
    // pass as plot 0.
    return plot >= 0 && plot <= last_plot_number && c.max_iter >= lowest_max_iter &&
           c.max_iter <= highest_max_iter && (c.scan || strategy == "contour") && (c.logged || colours == "cyclic") &&
           (c.height == 480 || c.height == 350);
}

}  // namespace

// Gives only letters, digits and underscores, as GoogleTest demands of parameter names, and pads
// the plot to two digits.
std::string case_name(const Case& c)
{
    return "plot" + std::string(c.plot < 10 ? "0" : "") + std::to_string(c.plot) + "_" + std::to_string(c.max_iter) +
           (c.scan ? "_scan" : "_contour") + (c.logged ? "_logged_" : "_cyclic_") + std::to_string(c.height);
}

bool is_case_line(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    return first != std::string::npos && text[first] != '#';
}

// Ignores whatever follows the height, so a line with old figures and one with none read alike.
Case read_case(const std::string& text)
{
    std::istringstream in(text);
    Case c;
    if (!read_case_columns(in, c))
        throw std::runtime_error("golden table: not a case: " + text);
    return c;
}

std::vector<Line> read_table(std::istream& in)
{
    std::vector<Line> lines;
    std::string text;
    // Counts skipped lines too, so the number is the line's place in the file.
    for (int number = 1; std::getline(in, text); ++number) {
        if (!is_case_line(text))
            continue;
        std::istringstream columns(text);
        Line line;
        Figures& f = line.figures;
        std::string rest;
        // Reading one more word must fail: an eleventh column makes the line malformed. The hash
        // is checked for its length of 64 only.
        if (!read_case_columns(columns, line.key) ||
            !(columns >> f.points_calculated >> f.points_at_max_iter >> f.bells >> f.iterations >> f.screen_sha256) ||
            f.screen_sha256.size() != 64 || columns >> rest)
            throw std::runtime_error("golden table: line " + std::to_string(number) + " is malformed: " + text);
        line.number = number;
        lines.push_back(line);
    }
    return lines;
}

std::vector<Line> read_table()
{
    std::ifstream file(table_path);
    if (!file)
        throw std::runtime_error(std::string("golden table: cannot read ") + table_path);
    return read_table(file);
}

std::string format_line(const Line& line)
{
    const Case& c = line.key;
    const Figures& f = line.figures;
    // The casts make each argument the exact type its conversion names, whatever the fixed-width
    // types are on the platform. Widths only pad, so longer numbers are not cut.
    return format_text("%2d %6lu %-7s %-6s %3d %6ld %6ld %ld %10llu %s", c.plot, static_cast<unsigned long>(c.max_iter),
                       c.scan ? "scan" : "contour", c.logged ? "logged" : "cyclic", c.height,
                       static_cast<long>(f.points_calculated), static_cast<long>(f.points_at_max_iter), f.bells,
                       static_cast<unsigned long long>(f.iterations), f.screen_sha256.c_str());
}

Figures run(const Case& c, int threads, bool cycle_check)
{
    const RenderedPlot rendered =
        render_plot(RenderSettings{c.plot, c.max_iter, c.scan, c.logged, c.height == 350, threads, cycle_check});
    // Refers into rendered, which must outlive the reading of the figures below.
    const Plot& plot = *rendered.plot;
    return Figures{plot.counters().points_calculated, plot.counters().points_at_max_iter, rendered.hooks->bells(),
                   plot.iterations(),
                   testing::sha256_hex(plot.picture().pixels)};
}

}  // namespace korvane::golden
