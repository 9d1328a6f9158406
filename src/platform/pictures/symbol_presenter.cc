#include "platform/pictures/symbol_presenter.hh"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/pictures/cell_matcher.hh"
#include "platform/pictures/changed_parts.hh"
#include "platform/pictures/window_notice.hh"
#include "base/palette.hh"

namespace korvane {

namespace {

constexpr PixelSize assumed_cell{8, 16};  // where the terminal does not tell its cell size
constexpr int min_columns = 8;         // smaller than this shows nothing of the plot
constexpr int min_rows = 3;
constexpr uint32_t traced_across = 4;  // the explorer's pixels across a cell

// The index of the nearest of the sixteen colours.
size_t nearest_of_sixteen(const Rgb& color)
{
    const auto distance = [&color](const Rgb& other) {
        const auto square = [](int difference) { return difference * difference; };
        return square(color.red - other.red) + square(color.green - other.green) + square(color.blue - other.blue);
    };
    size_t nearest = 0;
    int nearest_distance = distance(default_palette[0]);
    for (size_t index = 1; index < default_palette.size() && nearest_distance > 0; ++index) {
        const int d = distance(default_palette[index]);
        if (d < nearest_distance) {
            nearest = index;
            nearest_distance = d;
        }
    }
    return nearest;
}

}  // namespace

SymbolPresenter::SymbolPresenter(Colors colors) : m_colors(colors) {}

ScreenArea SymbolPresenter::layout_for(const WindowSize& window)
{
    const PixelSize box = window.pixels.area() > 0 ? window.pixels
                                                   : PixelSize{pixels_of_cells(window.columns, assumed_cell.width),
                                                               pixels_of_cells(window.rows, assumed_cell.height)};
    const PixelSize picture = RasterScaler::fit(box);
    if (picture.width == 0)
        return {};
    const int columns = static_cast<int>(int64_t{picture.width} * window.columns / box.width);
    const int rows = static_cast<int>(int64_t{picture.height} * window.rows / box.height);
    if (columns < min_columns || rows < min_rows)
        return {};
    return ScreenArea{(window.columns - columns) / 2, (window.rows - rows) / 2, columns, rows,
                      {pixels_of_cells(columns, cell_pixels), pixels_of_cells(rows, cell_pixels)},
                      {cell_pixels, cell_pixels}};
}

// Four pixels across a cell, and as many down as keep them square where the cell's shape is
// known (a cell of 8 x 16 pixels holds 4 x 8).
ScreenArea SymbolPresenter::filling_area(const WindowSize& window, int free_rows) const
{
    const bool pixels_known = window.pixels.area() > 0 && window.columns > 0 && window.rows > 0;
    const PixelSize cell = pixels_known ? window.cell() : assumed_cell;
    const uint32_t down = cell.width > 0
                              ? std::clamp((traced_across * cell.height + cell.width / 2) / cell.width, 2u, 16u)
                              : 2 * traced_across;
    const int rows = window.rows - free_rows;
    if (window.columns < min_columns || rows < min_rows)
        return {};
    const PixelSize picture{pixels_of_cells(window.columns, traced_across), pixels_of_cells(rows, down)};
    return ScreenArea{0, 0, window.columns, rows, picture, {traced_across, down}};
}

std::optional<std::string> SymbolPresenter::draw(const IndexedImage& picture, const ScreenArea& area)
{
    const IndexedImage scaled =
        m_scaler.scale(picture, {pixels_of_cells(area.columns, cell_pixels), pixels_of_cells(area.rows, cell_pixels)});
    std::string out;
    for (const PixelRect& part :
         changed_parts(m_drawn, scaled.pixels, scaled.size, {cell_pixels, cell_pixels, cell_pixels}))
        draw_cells(scaled, part, area, out);
    m_drawn.assign(scaled.pixels.begin(), scaled.pixels.end());
    return out;
}

// The cells of the part, each row of them at its place in the window, starting from the
// default attributes and leaving them so; a colour is set only where it changes along the row.
// A full block has the default background, as the terminal keeps it for the cell: a cell
// looks the same whichever cell its row was drawn from.
void SymbolPresenter::draw_cells(const IndexedImage& scaled, const PixelRect& part, const ScreenArea& area,
                                 std::string& out)
{
    m_shown_colors.clear();
    for (const Rgb& color : scaled.palette)
        m_shown_colors.push_back(shown(color));
    const size_t stride = scaled.size.width;
    for (uint32_t y = part.y; y < part.y + part.height; y += cell_pixels) {
        out += cursor_to(area.row + whole_cells(y, cell_pixels), area.column + whole_cells(part.x, cell_pixels));
        std::optional<Rgb> foreground;  // none: the default
        std::optional<Rgb> background;
        for (uint32_t x = part.x; x < part.x + part.width; x += cell_pixels) {
            const CellMatch cell = match_cell(&scaled.pixels[size_t{y} * stride + x],
                                              stride, m_shown_colors);
            const bool reset = x == part.x || (cell.symbol == full_block && background);
            if (reset) {
                foreground.reset();
                background.reset();
            }
            std::string codes = reset ? "0" : "";
            set_color(codes, foreground, shown(cell.foreground), false);
            if (cell.symbol != full_block)
                set_color(codes, background, shown(cell.background), true);
            if (!codes.empty())
                out.append("\033[").append(codes).append("m");
            out += cell.symbol;
        }
        out += "\033[0m";
    }
}

// The colour as the terminal shows it: the nearest of the sixteen, where those are all it has.
Rgb SymbolPresenter::shown(const Rgb& color) const
{
    return m_colors == Colors::truecolor ? color : default_palette[nearest_of_sixteen(color)];
}

// The codes that set the colour, where it differs from the one set before.
void SymbolPresenter::set_color(std::string& codes, std::optional<Rgb>& current, const Rgb& color,
                                bool background) const
{
    if (current == color)
        return;
    current = color;
    if (!codes.empty())
        codes += ';';
    if (m_colors == Colors::truecolor) {
        codes += background ? "48;2;" : "38;2;";
        codes += std::to_string(color.red) + ';' + std::to_string(color.green) + ';' + std::to_string(color.blue);
        return;
    }
    // VGA numbers blue, green, red as bits 0, 1, 2; ANSI numbers red, green, blue.
    constexpr std::array<int, 16> ansi_of_vga = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    const int ansi = ansi_of_vga[nearest_of_sixteen(color)];
    codes += std::to_string((ansi < 8 ? 30 + ansi : 90 + ansi - 8) + (background ? 10 : 0));
}

}  // namespace korvane
