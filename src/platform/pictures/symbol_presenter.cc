#include "platform/pictures/symbol_presenter.hh"

#include <chafa.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/pictures/window_notice.hh"
#include "base/palette.hh"

namespace korvane {

namespace {

constexpr int symbol_pixels = 8;       // the library matches symbols on 8 x 8 pixels a cell
constexpr PixelSize assumed_cell{8, 16};  // where the terminal does not tell its cell size
constexpr int min_columns = 8;         // smaller than this shows nothing of the plot
constexpr int min_rows = 3;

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

SymbolPresenter::Layout SymbolPresenter::layout_for(const WindowSize& window)
{
    const bool pixels_known = window.pixel_width > 0 && window.pixel_height > 0;
    const PixelSize box = pixels_known ? PixelSize{window.pixel_width, window.pixel_height}
                                       : PixelSize{window.columns * assumed_cell.width,
                                                   window.rows * assumed_cell.height};
    const PixelSize picture = RasterScaler::fit(box);
    if (picture.width == 0)
        return {};
    Layout layout;
    layout.columns = static_cast<int>(int64_t{picture.width} * window.columns / box.width);
    layout.rows = static_cast<int>(int64_t{picture.height} * window.rows / box.height);
    if (layout.columns < min_columns || layout.rows < min_rows)
        return {};
    layout.left = (window.columns - layout.columns) / 2;
    layout.top = (window.rows - layout.rows) / 2;
    return layout;
}

std::optional<int> SymbolPresenter::spare_row_below(const WindowSize& window) const
{
    const Layout layout = layout_for(window);
    const int row = layout.top + layout.rows;
    if (layout.columns == 0 || row >= window.rows)
        return std::nullopt;
    return row;
}

void SymbolPresenter::screen_cleared()
{
    m_shown.clear();
    m_notice_shown = false;
}

std::string SymbolPresenter::frame(const IndexedImage& picture, const WindowSize& window)
{
    const Layout layout = layout_for(window);
    if (layout != m_layout) {
        m_layout = layout;
        screen_cleared();
    }
    if (layout.columns == 0)
        return notice(window);

    const IndexedImage scaled =
        m_scaler.scale(picture, {layout.columns * symbol_pixels, layout.rows * symbol_pixels});
    const size_t row_bytes = static_cast<size_t>(scaled.width) * symbol_pixels;
    const auto row_changed = [&](int row) {
        return m_shown.empty() ||
               std::memcmp(scaled.pixels.data() + row * row_bytes, m_shown.data() + row * row_bytes, row_bytes) != 0;
    };

    std::string out;
    for (int row = 0; row < layout.rows;) {
        if (!row_changed(row)) {
            ++row;
            continue;
        }
        int end = row + 1;
        while (end < layout.rows && row_changed(end))
            ++end;
        draw_rows(scaled, row, end, out);
        row = end;
    }
    if (!out.empty())
        out += "\033[0m";  // attributes back to the default, whatever a row left
    m_shown.assign(scaled.pixels.begin(), scaled.pixels.end());
    return out;
}

std::string SymbolPresenter::notice(const WindowSize& window)
{
    if (m_notice_shown)
        return {};
    m_notice_shown = true;
    return window_notice(window);
}

// Rows first_row..end_row - 1 of cells, each at its place in the window.
void SymbolPresenter::draw_rows(const IndexedImage& scaled, int first_row, int end_row, std::string& out)
{
    const int height = (end_row - first_row) * symbol_pixels;
    const size_t first_pixel = static_cast<size_t>(first_row) * symbol_pixels * static_cast<size_t>(scaled.width);
    const size_t pixel_count = static_cast<size_t>(height) * static_cast<size_t>(scaled.width);
    m_rgb.resize(pixel_count * 3);
    for (size_t i = 0; i < pixel_count; ++i) {
        const Rgb& color = default_palette[scaled.pixels[first_pixel + i] & 0x0F];
        m_rgb[i * 3] = color.red;
        m_rgb[i * 3 + 1] = color.green;
        m_rgb[i * 3 + 2] = color.blue;
    }

    chafa_canvas_config_set_geometry(m_chafa->config, m_layout.columns, end_row - first_row);
    ChafaCanvas* canvas = chafa_canvas_new(m_chafa->config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, m_rgb.data(), scaled.width, height, scaled.width * 3);
    GString* printed = chafa_canvas_print(canvas, m_chafa->term_info);
    chafa_canvas_unref(canvas);

    // One line a row of cells, each ending with the attributes reset.
    std::string_view lines(printed->str, printed->len);
    for (int row = first_row; row < end_row && !lines.empty(); ++row) {
        const size_t end = std::min(lines.find('\n'), lines.size());
        out += cursor_to(m_layout.top + row, m_layout.left);
        out += lines.substr(0, end);
        lines.remove_prefix(std::min(end + 1, lines.size()));
    }
    g_string_free(printed, TRUE);
}

}  // namespace korvane
