#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pictures/frame_presenter.hh"
#include "platform/pictures/raster_scaler.hh"

namespace korvane {

// A format in which a terminal takes an image of real pixels.
class ImageEncoder {
public:
    virtual ~ImageEncoder() = default;

    // The picture as one image, drawn from the cursor's cell down and to the right.
    virtual void encode(const IndexedImage& picture, std::string& out) = 0;
    // Image heights the format draws exactly: a multiple of this.
    virtual int height_step() const { return 1; }
    // Whether an image may cover a band of the picture only, drawn over the rest as it is.
    virtual bool draws_bands() const { return false; }
};

// Draws the raster in real pixels: scaled here, by nearest neighbour, to the largest 4:3 size
// the window holds, so that every pixel keeps its colour, and sent again whenever it changed:
// only the band of rows that changed where the format allows, else whole.
class PixelPresenter final : public FramePresenter {
public:
    // limit: the largest image the terminal shows, 0 x 0 where it did not say.
    PixelPresenter(std::unique_ptr<ImageEncoder> encoder, PixelSize limit);

    std::string frame(const IndexedImage& picture, const WindowSize& window) override;
    void screen_cleared() override;
    std::optional<int> spare_row_below(const WindowSize& window) const override;

    // Where the picture goes: its size, and the cell of its top left corner. Width 0 when no
    // picture fits.
    struct Layout {
        PixelSize picture;
        int column = 0;
        int row = 0;
        int cell_height = 0;

        bool operator==(const Layout&) const = default;
    };
    // The window's pixels must be known. The last row of cells stays clear: an image that
    // reaches it makes the terminal scroll.
    static Layout layout_for(const WindowSize& window, PixelSize limit, int height_step);

private:
    std::unique_ptr<ImageEncoder> m_encoder;
    PixelSize m_limit;
    RasterScaler m_scaler;
    Layout m_layout;
    std::vector<uint8_t> m_shown;  // the source picture as last drawn; empty when nothing is
    PixelSize m_shown_size;
    std::vector<uint8_t> m_drawn;  // the scaled picture as last drawn, where bands are drawn
    bool m_notice_shown = false;
};

}  // namespace korvane
