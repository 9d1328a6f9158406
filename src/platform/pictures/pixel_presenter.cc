/*
 * Lays a picture out in whole cells and turns it into image bytes. The layout functions choose a
 * pixel size and a cell position; draw then scales the picture to that size, compares it with
 * m_drawn, and hands each changed part to the encoder behind a cursor move. m_drawn must match
 * what the terminal shows, since the next comparison starts from it.
 */
#include "platform/pictures/pixel_presenter.hh"

#include <algorithm>
#include <numeric>

#include "platform/pictures/changed_parts.hh"
#include "platform/pictures/window_notice.hh"

namespace korvane {

namespace {

constexpr PixelSize smallest_picture{64, 48};  // smaller shows nothing of the plot

// The cell size, where the window's pixels are known and it has a row above the last.
PixelSize cell_of(const WindowSize& window)
{
    // One row is always kept free, so a window of a single row has no room; callers take a zero
    // size as no picture.
    return window.rows > 1 ? window.cell() : PixelSize{};
}

// The cells a picture covers from the cell at column, row.
ScreenArea area_at(int column, int row, PixelSize picture, PixelSize cell)
{
    return ScreenArea{column, row, cells_covering(picture.width, cell.width),
                      cells_covering(picture.height, cell.height), picture, cell};
}

}  // namespace

PixelPresenter::PixelPresenter(std::unique_ptr<ImageEncoder> encoder, PixelSize limit)
    : m_encoder(std::move(encoder)), m_limit(limit)
{
}

ScreenArea PixelPresenter::layout_for(const WindowSize& window, PixelSize limit, uint32_t height_step)
{
    const PixelSize cell = cell_of(window);
    if (cell.area() == 0)
        return {};
    const PixelSize room{pixels_of_cells(window.columns, cell.width), pixels_of_cells(window.rows - 1, cell.height)};
    // A unit is 4 pixels of width and 3 of height, so whole units keep the picture at exactly 4:3.
    uint32_t units = RasterScaler::fit(room).width / 4;
    if (limit.area() > 0)
        units = std::min(units, RasterScaler::fit(limit).width / 4);
    // Shrinks until the height is a multiple of the step. Room for 1000 x 700 pixels gives 233
    // units, 699 high; with a step of 6 that drops to 232 units, 928 x 696.
    while (units > 0 && 3 * units % height_step != 0)
        --units;
    const PixelSize picture{4 * units, 3 * units};
    // Testing the width is enough: at 4:3, 64 wide is already 48 high.
    if (picture.width < smallest_picture.width)
        return {};
    return area_at(whole_cells((room.width - picture.width) / 2, cell.width),
                   whole_cells((room.height - picture.height) / 2, cell.height), picture, cell);
}

ScreenArea PixelPresenter::fitted_area(const WindowSize& window) const
{
    return layout_for(window, m_limit, m_encoder->height_step());
}

ScreenArea PixelPresenter::filling_area(const WindowSize& window, int free_rows) const
{
    const PixelSize cell = cell_of(window);
    const int rows = window.rows - std::max(free_rows, 1);  // the last row is never drawn on
    if (cell.area() == 0 || rows <= 0)
        return {};
    PixelSize picture{pixels_of_cells(window.columns, cell.width), pixels_of_cells(rows, cell.height)};
    if (m_limit.area() > 0)
        picture = {std::min(picture.width, m_limit.width), std::min(picture.height, m_limit.height)};
    // Done after the limit is applied, as the limit's own height need not be a multiple of the
    // step.
    picture.height -= picture.height % m_encoder->height_step();
    if (picture.width < smallest_picture.width || picture.height < smallest_picture.height)
        return {};
    return area_at(0, 0, picture, cell);
}

std::optional<std::string> PixelPresenter::draw(const IndexedImage& picture, const ScreenArea& area)
{
    // A scaled picture is a view into m_scaler, valid until its next scale call.
    const IndexedImage scaled = picture.size == area.picture ? picture : m_scaler.scale(picture, area.picture);
    const PixelSize cell = area.cell;
    // A part starts at the top of a cell and ends with a whole step; the picture's height is
    // a whole number of steps.
    const uint32_t step = m_encoder->height_step();
    // The cursor can only be put on a cell, so a band must start on one and also be whole steps
    // high: cells 20 high and a step of 6 give bands of 60 pixels. After forget_drawn, m_drawn is
    // empty and the one part is the whole picture.
    const std::vector<PixelRect> parts =
        changed_parts(m_drawn, scaled.pixels, area.picture, {std::lcm(cell.height, step), step, cell.width});
    std::string out;
    for (const PixelRect& part : parts) {
        out += cursor_to(area.row + whole_cells(part.y, cell.height), area.column + whole_cells(part.x, cell.width));
        const size_t start = out.size();
        if (part == PixelRect{0, 0, scaled.size.width, scaled.size.height}) {
            m_encoder->encode(scaled, out);
        } else {
            // Rows of the part lie a full picture width apart in scaled, while the encoder takes
            // them packed, so they are copied together first.
            const PixelSize size{part.width, part.height};
            m_part.resize(size.area());
            for (uint32_t y = 0; y < part.height; ++y)
                std::copy_n(scaled.pixels.begin() + size_t{part.y + y} * scaled.size.width + part.x, part.width,
                            m_part.begin() + size_t{y} * part.width);
            m_encoder->encode_part({size, m_part, scaled.palette}, part.x, part.y, out);
        }
        // An encoder reports failure by adding nothing. start is taken after the cursor move so
        // that those bytes do not count as output.
        if (out.size() == start)
            return std::nullopt;
    }
    // Reached only when every part was encoded. With no parts the result is an empty string, which
    // is not a failure.
    m_drawn.assign(scaled.pixels.begin(), scaled.pixels.end());
    return out;
}

}  // namespace korvane
