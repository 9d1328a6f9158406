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
    // A part of the picture last drawn whole, at pixel x, y of it, its top left corner in the
    // cell the cursor is on: drawn over what is there.
    virtual void encode_part(const IndexedImage& part, uint32_t x, uint32_t y, std::string& out) = 0;
    // Image heights the format draws exactly: a multiple of this.
    virtual uint32_t height_step() const { return 1; }
};

// Draws a picture in real pixels: scaled here, by nearest neighbour, to the size of its area,
// so that every pixel keeps its colour, and afterwards only the parts that changed, in
// bands that start on a cell's top and end on a whole step of the format, widened to whole
// cells.
class PixelPresenter final : public FramePresenter {
public:
    // limit: the largest image the terminal shows, 0 x 0 where it did not say.
    PixelPresenter(std::unique_ptr<ImageEncoder> encoder, PixelSize limit);

    // The window's pixels must be known. The last row of cells stays clear: an image that
    // reaches it makes the terminal scroll.
    static ScreenArea layout_for(const WindowSize& window, PixelSize limit, uint32_t height_step);
    ScreenArea fitted_area(const WindowSize& window) const override;
    ScreenArea filling_area(const WindowSize& window, int free_rows) const override;

private:
    std::optional<std::string> draw(const IndexedImage& picture, const ScreenArea& area) override;
    void forget_drawn() override { m_drawn.clear(); }

    std::unique_ptr<ImageEncoder> m_encoder;
    PixelSize m_limit;
    RasterScaler m_scaler;
    std::vector<uint8_t> m_drawn;  // the scaled picture as last drawn
    std::vector<uint8_t> m_part;
};

}  // namespace korvane
