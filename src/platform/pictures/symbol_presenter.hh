#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/pictures/frame_presenter.hh"
#include "platform/pictures/raster_scaler.hh"

namespace korvane {

// Draws the raster in coloured block symbols, which every terminal can show. Only the rows
// of cells whose pixels changed since the last frame are drawn again.
class SymbolPresenter final : public FramePresenter {
public:
    enum class Colors { ansi16, truecolor };

    explicit SymbolPresenter(Colors colors);
    ~SymbolPresenter() override;

    std::string frame(const IndexedImage& picture, const WindowSize& window) override;
    void screen_cleared() override;
    std::optional<int> spare_row_below(const WindowSize& window) const override;

    // Where the picture goes in the window, in cells; columns 0 when it does not fit.
    struct Layout {
        int columns = 0;
        int rows = 0;
        int left = 0;
        int top = 0;

        bool operator==(const Layout&) const = default;
    };
    static Layout layout_for(const WindowSize& window);

private:
    struct Chafa;

    std::string notice(const WindowSize& window);
    void draw_rows(const IndexedImage& scaled, int first_row, int end_row, std::string& out);

    std::unique_ptr<Chafa> m_chafa;
    RasterScaler m_scaler;
    Layout m_layout;
    std::vector<uint8_t> m_shown;  // the scaled picture as drawn; empty when nothing is
    std::vector<uint8_t> m_rgb;
    bool m_notice_shown = false;
};

}  // namespace korvane
