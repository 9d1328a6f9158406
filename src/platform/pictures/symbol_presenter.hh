#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pictures/changed_parts.hh"
#include "platform/pictures/frame_presenter.hh"
#include "platform/pictures/raster_scaler.hh"

namespace korvane {

// Draws a picture in coloured block symbols, which every terminal can show. After the first
// frame only the cells that changed are drawn again, a rectangle of them at a time.
class SymbolPresenter final : public FramePresenter {
public:
    enum class Colors { ansi16, truecolor };

    explicit SymbolPresenter(Colors colors);
    ~SymbolPresenter() override;

    // The classic picture's place: cells taken as 8 x 16 pixels where the window does not say.
    static ScreenArea layout_for(const WindowSize& window);
    ScreenArea fitted_area(const WindowSize& window) const override { return layout_for(window); }
    ScreenArea filling_area(const WindowSize& window, int free_rows) const override;

private:
    struct Chafa;

    std::optional<std::string> draw(const IndexedImage& picture, const ScreenArea& area) override;
    void forget_drawn() override { m_drawn.clear(); }
    void draw_cells(const IndexedImage& scaled, const PixelRect& part, const ScreenArea& area, std::string& out);

    std::unique_ptr<Chafa> m_chafa;
    RasterScaler m_scaler;
    std::vector<uint8_t> m_drawn;  // the scaled picture as drawn
    std::vector<uint8_t> m_rgb;
};

}  // namespace korvane
