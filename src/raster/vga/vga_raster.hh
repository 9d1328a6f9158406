#pragma once

#include <cstdint>

#include "raster/plot_raster.hh"
#include "raster/vga/vga_adapter.hh"

namespace korvane {

// The pixel store with its screen in VGA memory, driven through the Graphics Controller.
// Each writing operation programs its own mode and bit mask, so none depends on what
// another left behind.
class VgaRaster : public PixelMaps {
public:
    explicit VgaRaster(VgaAdapter& adapter) : m_adapter(adapter) {}

    void plot_pixel(uint16_t byte_index, uint8_t mask, uint8_t color);
    // Not const: reading a plane means programming the adapter.
    int16_t read_point(uint16_t byte_index, uint8_t bit);
    void draw_run(uint8_t color, uint8_t mask, uint16_t start, uint16_t byte_count);
    void blacken_inside();

private:
    VgaAdapter& m_adapter;
};

}  // namespace korvane
