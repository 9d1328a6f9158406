#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
    ~SymbolPresenter() override = default;

    // The classic picture's place: cells taken as 8 x 16 pixels where the window does not say.
    static ScreenArea layout_for(const WindowSize& window);
    ScreenArea fitted_area(const WindowSize& window) const override { return layout_for(window); }
    ScreenArea filling_area(const WindowSize& window, int free_rows) const override;

private:
    std::optional<std::string> draw(const IndexedImage& picture, const ScreenArea& area) override;
    void forget_drawn() override { m_drawn.clear(); }
    void draw_cells(const IndexedImage& scaled, const PixelRect& part, const ScreenArea& area, std::string& out);
    Rgb shown(const Rgb& color) const;
    void set_color(std::string& codes, std::optional<Rgb>& current, const Rgb& color, bool background) const;

    Colors m_colors;
    RasterScaler m_scaler;
    std::vector<uint8_t> m_drawn;  // the scaled picture as drawn
    std::vector<Rgb> m_shown_colors;  // the picture's palette as the terminal shows it
};

}  // namespace korvane
