/*
 * Decides whether a frame needs any bytes at all, and leaves making them to the derived class's
 * draw. It keeps a copy of the last picture, its palette and its area; a change of area or
 * palette, or a failed draw, goes through screen_cleared, which makes the next draw a whole one.
 */
#include "platform/pictures/frame_presenter.hh"

#include <algorithm>

#include "platform/pictures/window_notice.hh"

namespace korvane {

std::string FramePresenter::frame(const IndexedImage& picture, const WindowSize& window)
{
    const ScreenArea area = fitted_area(window);
    if (area.columns > 0)
        return frame_in(picture, area);
    if (m_area != area) {
        m_area = area;
        screen_cleared();
    }
    // The notice is sent once, until screen_cleared resets the flag.
    if (m_notice_shown)
        return {};
    m_notice_shown = true;
    return window_notice(window);
}

std::string FramePresenter::frame_in(const IndexedImage& picture, const ScreenArea& area)
{
    if (area != m_area) {
        m_area = area;
        screen_cleared();
    }
    if (area.columns <= 0 || area.rows <= 0)
        return {};
    // Other colours for the same pixels: all of it again.
    if (!std::ranges::equal(picture.palette, m_shown_palette)) {
        // Changes are found by comparing indices, which would miss a pixel whose index stayed
        // while its colour changed.
        screen_cleared();
        m_shown_palette.assign(picture.palette.begin(), picture.palette.end());
    }
    if (m_on_screen && picture.size == m_shown_size && std::ranges::equal(picture.pixels, m_shown))
        return {};
    std::optional<std::string> bytes = draw(picture, area);
    // With m_on_screen false, even an identical picture is tried again at the next call.
    if (!bytes) {
        screen_cleared();
        return {};
    }
    m_shown.assign(picture.pixels.begin(), picture.pixels.end());
    m_shown_size = picture.size;
    m_on_screen = true;
    return std::move(*bytes);
}

// Leaves m_shown, its palette and m_area alone, because redraw needs them after the screen is
// lost.
void FramePresenter::screen_cleared()
{
    m_on_screen = false;
    m_notice_shown = false;
    forget_drawn();
}

std::string FramePresenter::redraw(const ScreenArea& area)
{
    screen_cleared();
    if (area != m_area || m_shown.empty() || area.columns <= 0 || area.rows <= 0)
        return {};
    std::optional<std::string> bytes =
        draw(IndexedImage{m_shown_size, m_shown, m_shown_palette}, m_area);
    // m_on_screen stays false here, so the next frame_in draws the picture.
    if (!bytes)
        return {};
    m_on_screen = true;
    return std::move(*bytes);
}

std::optional<int> FramePresenter::spare_row_below(const WindowSize& window) const
{
    const ScreenArea area = fitted_area(window);
    // Rows count from 0: a picture at row 2 with 20 rows gives row 22, which needs a window of at
    // least 23 rows.
    const int row = area.row + area.rows;
    if (area.columns <= 0 || row >= window.rows)
        return std::nullopt;
    return row;
}

}  // namespace korvane
