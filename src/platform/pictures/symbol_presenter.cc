#include "platform/pictures/symbol_presenter.hh"

#include <chafa.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/pictures/changed_parts.hh"
#include "platform/pictures/window_notice.hh"
#include "base/palette.hh"

namespace korvane {

namespace {

constexpr int symbol_pixels = 8;       // the library matches symbols on 8 x 8 pixels a cell
constexpr PixelSize assumed_cell{8, 16};  // where the terminal does not tell its cell size
constexpr int min_columns = 8;         // smaller than this shows nothing of the plot
constexpr int min_rows = 3;
constexpr int traced_across = 4;       // the explorer's pixels across a cell

}  // namespace

// The library's objects for one way of drawing, made once.
struct SymbolPresenter::Chafa {
    ChafaCanvasConfig* config = nullptr;
    ChafaTermInfo* term_info = nullptr;

    explicit Chafa(Colors colors)
    {
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK |
                                                                            CHAFA_SYMBOL_TAG_SOLID));
        // A wide or ambiguous symbol takes two cells in some terminals and breaks the rows.
        chafa_symbol_map_remove_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE |
                                                                               CHAFA_SYMBOL_TAG_AMBIGUOUS));
        config = chafa_canvas_config_new();
        chafa_canvas_config_set_symbol_map(config, symbols);
        chafa_symbol_map_unref(symbols);
        chafa_canvas_config_set_canvas_mode(
            config, colors == Colors::truecolor ? CHAFA_CANVAS_MODE_TRUECOLOR : CHAFA_CANVAS_MODE_INDEXED_16);
        // The 16 colours come through as they are: no contrast stretch, no dithering.
        chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
        chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
        // Rows are drawn one by one at their own places: no skipped or repeated cells.
        chafa_canvas_config_set_optimizations(config, CHAFA_OPTIMIZATION_REUSE_ATTRIBUTES);
        term_info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    }

    ~Chafa()
    {
        chafa_term_info_unref(term_info);
        chafa_canvas_config_unref(config);
    }

    Chafa(const Chafa&) = delete;
    Chafa& operator=(const Chafa&) = delete;
};

SymbolPresenter::SymbolPresenter(Colors colors) : m_chafa(std::make_unique<Chafa>(colors)) {}

SymbolPresenter::~SymbolPresenter() = default;

ScreenArea SymbolPresenter::layout_for(const WindowSize& window)
{
    const bool pixels_known = window.pixel_width > 0 && window.pixel_height > 0;
    const PixelSize box = pixels_known ? PixelSize{window.pixel_width, window.pixel_height}
                                       : PixelSize{window.columns * assumed_cell.width,
                                                   window.rows * assumed_cell.height};
    const PixelSize picture = RasterScaler::fit(box);
    if (picture.width == 0)
        return {};
    const int columns = static_cast<int>(int64_t{picture.width} * window.columns / box.width);
    const int rows = static_cast<int>(int64_t{picture.height} * window.rows / box.height);
    if (columns < min_columns || rows < min_rows)
        return {};
    return ScreenArea{(window.columns - columns) / 2, (window.rows - rows) / 2, columns, rows,
                      {columns * symbol_pixels, rows * symbol_pixels}, {symbol_pixels, symbol_pixels}};
}

// Four pixels across a cell, and as many down as keep them square where the cell's shape is
// known (a cell of 8 x 16 pixels holds 4 x 8).
ScreenArea SymbolPresenter::filling_area(const WindowSize& window, int free_rows) const
{
    const bool pixels_known = window.pixel_width > 0 && window.pixel_height > 0 && window.columns > 0 && window.rows > 0;
    const PixelSize cell = pixels_known ? PixelSize{window.pixel_width / window.columns, window.pixel_height / window.rows}
                                        : assumed_cell;
    const int down = cell.width > 0 ? std::clamp((traced_across * cell.height + cell.width / 2) / cell.width, 2, 16)
                                    : 2 * traced_across;
    const int rows = window.rows - free_rows;
    if (window.columns < min_columns || rows < min_rows)
        return {};
    return ScreenArea{0, 0, window.columns, rows, {window.columns * traced_across, rows * down}, {traced_across, down}};
}

std::optional<std::string> SymbolPresenter::draw(const IndexedImage& picture, const ScreenArea& area)
{
    const IndexedImage scaled = m_scaler.scale(picture, {area.columns * symbol_pixels, area.rows * symbol_pixels});
    std::string out;
    for (const PixelRect& part :
         changed_parts(m_drawn, scaled.pixels, {scaled.width, scaled.height}, {symbol_pixels, symbol_pixels, symbol_pixels}))
        draw_cells(scaled, part, area, out);
    if (!out.empty())
        out += "\033[0m";  // attributes back to the default, whatever a row left
    m_drawn.assign(scaled.pixels.begin(), scaled.pixels.end());
    return out;
}

// The cells of the part, each row of them at its place in the window.
void SymbolPresenter::draw_cells(const IndexedImage& scaled, const PixelRect& part, const ScreenArea& area,
                                 std::string& out)
{
    m_rgb.resize(static_cast<size_t>(part.width) * static_cast<size_t>(part.height) * 3);
    size_t at = 0;
    for (int y = part.y; y < part.y + part.height; ++y) {
        for (int x = part.x; x < part.x + part.width; ++x) {
            const uint8_t index =
                scaled.pixels[static_cast<size_t>(y) * static_cast<size_t>(scaled.width) + static_cast<size_t>(x)];
            const Rgb color = index < scaled.palette.size() ? scaled.palette[index] : default_palette[0];
            m_rgb[at++] = color.red;
            m_rgb[at++] = color.green;
            m_rgb[at++] = color.blue;
        }
    }

    chafa_canvas_config_set_geometry(m_chafa->config, part.width / symbol_pixels, part.height / symbol_pixels);
    ChafaCanvas* canvas = chafa_canvas_new(m_chafa->config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, m_rgb.data(), part.width, part.height, part.width * 3);
    GString* printed = chafa_canvas_print(canvas, m_chafa->term_info);
    chafa_canvas_unref(canvas);

    // One line a row of cells, each ending with the attributes reset.
    std::string_view lines(printed->str, printed->len);
    for (int row = part.y / symbol_pixels; row < (part.y + part.height) / symbol_pixels && !lines.empty(); ++row) {
        const size_t end = std::min(lines.find('\n'), lines.size());
        out += cursor_to(area.row + row, area.column + part.x / symbol_pixels);
        out += lines.substr(0, end);
        lines.remove_prefix(std::min(end + 1, lines.size()));
    }
    g_string_free(printed, TRUE);
}

}  // namespace korvane
