#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/indexed_image.hh"
#include "base/screen_area.hh"

namespace korvane {

// One way of drawing a picture in a terminal (block symbols, or real pixels where the
// terminal has them), at any size, sending only what changed since the last frame. It only
// makes bytes; the terminal platform writes them.
class FramePresenter {
public:
    virtual ~FramePresenter() = default;

    // The classic screen: the bytes that bring the window up to date with the picture, at
    // the largest 4:3 size centred in the window, or a short notice where the window is too
    // small for any picture.
    std::string frame(const IndexedImage& picture, const WindowSize& window);
    // The bytes that bring the area up to date with the picture, scaled to it where its size
    // differs. Nothing where the area holds no picture.
    std::string frame_in(const IndexedImage& picture, const ScreenArea& area);
    // The screen has been cleared: the next frame draws everything again.
    void screen_cleared();
    // The bytes that draw the picture last drawn in the area again, all of it, on a screen that
    // came back empty (after a stop); nothing where none was drawn there.
    std::string redraw(const ScreenArea& area);
    // The row of cells right below the classic picture, where the window has one to spare for
    // a line of text; none where it has not, or where no picture fits.
    std::optional<int> spare_row_below(const WindowSize& window) const;

    // Where the classic picture goes: the largest 4:3 area centred in the window. No columns
    // where none fits.
    virtual ScreenArea fitted_area(const WindowSize& window) const = 0;
    // All of the window from its top left cell but the last free_rows rows, with the picture
    // size to trace at, whose pixels are square on the screen. No columns where none fits.
    virtual ScreenArea filling_area(const WindowSize& window, int free_rows) const = 0;

protected:
    // The bytes of what differs from the picture last drawn in this area (everything, after
    // forget_drawn); none where nothing could be made of it, to be tried again.
    virtual std::optional<std::string> draw(const IndexedImage& picture, const ScreenArea& area) = 0;
    virtual void forget_drawn() = 0;

private:
    std::vector<uint8_t> m_shown;  // the picture as last drawn; empty when nothing was
    std::vector<Rgb> m_shown_palette;
    PixelSize m_shown_size;
    bool m_on_screen = false;  // and still there, all of it
    ScreenArea m_area;
    bool m_notice_shown = false;
};

}  // namespace korvane
