#include "raster/vga/vga_raster.hh"

namespace korvane {

void VgaRaster::plot_pixel(uint16_t byte_index, uint8_t mask, uint8_t color)
{
    m_adapter.out_word(0x3CE, 0x0205);                                   // write mode 2
    m_adapter.out_word(0x3CE, static_cast<uint16_t>(mask << 8 | 0x08));  // bit mask
    m_adapter.read_memory(byte_index);  // latches: the pixels outside the mask are written back from them
    m_adapter.write_memory(byte_index, color);
}

int16_t VgaRaster::read_point(uint16_t byte_index, uint8_t bit)
{
    const int16_t code = code_from_maps(byte_index, bit);
    if (code != screen_holds_code)
        return code;
    m_adapter.out_word(0x3CE, 0x0005);  // write mode 0, read mode 0
    m_adapter.out_byte(0x3CE, 0x04);    // index: Read Map Select
    int16_t color = 0;
    for (uint8_t plane = 0; plane < 4; ++plane) {
        m_adapter.out_byte(0x3CF, plane);  // read this plane
        if (m_adapter.read_memory(byte_index) & bit_mask[bit])
            color = static_cast<int16_t>(color | 1 << plane);
    }
    return color;
}

void VgaRaster::draw_run(uint8_t color, uint8_t mask, uint16_t start, uint16_t byte_count)
{
    for (uint16_t i = 0; i < byte_count; ++i)
        plot_pixel(static_cast<uint16_t>(start + i), mask, color);
}

void VgaRaster::blacken_inside()
{
    m_adapter.out_word(0x3CE, 0x0205);  // write mode 2
    m_adapter.out_byte(0x3CE, 0x08);    // index: Bit Mask, for the whole walk
    for (uint32_t byte_index = 0; byte_index <= last_byte; ++byte_index) {
        const uint8_t map_byte = inside_map[byte_index];
        if (map_byte == 0)
            continue;
        const auto offset = static_cast<uint16_t>(byte_index);
        m_adapter.out_byte(0x3CF, map_byte);  // bit mask: this byte's inside pixels
        m_adapter.read_memory(offset);        // latches
        m_adapter.write_memory(offset, 0);
    }
}

}  // namespace korvane
