#include "platform/pictures/pixel_presenter.hh"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "platform/pictures/window_notice.hh"

namespace korvane {

namespace {
constexpr int min_units = 16;  // 64 x 48 pixels; smaller shows nothing of the plot
}

PixelPresenter::PixelPresenter(std::unique_ptr<ImageEncoder> encoder, PixelSize limit)
    : m_encoder(std::move(encoder)), m_limit(limit)
{
}

PixelPresenter::Layout PixelPresenter::layout_for(const WindowSize& window, PixelSize limit, int height_step)
{
    if (window.columns <= 0 || window.rows <= 1)
        return {};
    const PixelSize cell{window.pixel_width / window.columns, window.pixel_height / window.rows};
    if (cell.width <= 0 || cell.height <= 0)
        return {};
    const PixelSize area{cell.width * window.columns, cell.height * (window.rows - 1)};
    int units = RasterScaler::fit(area).width / 4;
    if (limit.width > 0 && limit.height > 0)
        units = std::min(units, RasterScaler::fit(limit).width / 4);
    while (units > 0 && 3 * units % height_step != 0)
        --units;
    if (units < min_units)
        return {};
    Layout layout;
    layout.picture = {4 * units, 3 * units};
    layout.column = (area.width - layout.picture.width) / 2 / cell.width;
    layout.row = (area.height - layout.picture.height) / 2 / cell.height;
    layout.cell_height = cell.height;
    return layout;
}

// An image takes every row of cells it reaches into.
std::optional<int> PixelPresenter::spare_row_below(const WindowSize& window) const
{
    const Layout layout = layout_for(window, m_limit, m_encoder->height_step());
    if (layout.picture.width == 0)
        return std::nullopt;
    const int row = layout.row + (layout.picture.height + layout.cell_height - 1) / layout.cell_height;
    if (row >= window.rows)
        return std::nullopt;
    return row;
}

void PixelPresenter::screen_cleared()
{
    m_shown.clear();
    m_drawn.clear();
    m_notice_shown = false;
}

std::string PixelPresenter::frame(const IndexedImage& picture, const WindowSize& window)
{
    const Layout layout = layout_for(window, m_limit, m_encoder->height_step());
    if (layout != m_layout) {
        m_layout = layout;
        screen_cleared();
    }
    if (layout.picture.width == 0) {
        if (m_notice_shown)
            return {};
        m_notice_shown = true;
        return window_notice(window);
    }

    const PixelSize size{picture.width, picture.height};
    if (!m_shown.empty() && size == m_shown_size && std::ranges::equal(picture.pixels, m_shown))
        return {};
    m_shown.assign(picture.pixels.begin(), picture.pixels.end());
    m_shown_size = size;

    const IndexedImage scaled = m_scaler.scale(picture, layout.picture);
    const size_t row_bytes = static_cast<size_t>(scaled.width);
    int first = 0;
    int end = scaled.height;
    if (m_encoder->draws_bands() && m_drawn.size() == scaled.pixels.size()) {
        const auto row_changed = [&](int row) {
            const size_t at = static_cast<size_t>(row) * row_bytes;
            return std::memcmp(scaled.pixels.data() + at, m_drawn.data() + at, row_bytes) != 0;
        };
        while (first < end && !row_changed(first))
            ++first;
        while (end > first && !row_changed(end - 1))
            --end;
        if (first == end)
            return {};
        // A band starts at the top of a cell and ends with a whole step; the picture's height
        // is a whole number of steps.
        const int step = m_encoder->height_step();
        const int band_start = std::lcm(layout.cell_height, step);
        first = first / band_start * band_start;
        end = std::min(scaled.height, (end + step - 1) / step * step);
    }

    std::string out = cursor_to(layout.row + first / layout.cell_height, layout.column);
    const size_t start = out.size();
    const size_t first_pixel = static_cast<size_t>(first) * row_bytes;
    m_encoder->encode({scaled.width, end - first,
                       scaled.pixels.subspan(first_pixel, static_cast<size_t>(end - first) * row_bytes)},
                      out);
    if (out.size() == start) {
        m_shown.clear();  // nothing could be made of it: try again next time
        m_drawn.clear();
        return {};
    }
    if (m_encoder->draws_bands())
        m_drawn.assign(scaled.pixels.begin(), scaled.pixels.end());
    return out;
}

}  // namespace korvane
