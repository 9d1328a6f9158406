#include "raster/vga/vga_adapter.hh"

#include <stdexcept>

namespace korvane {

namespace {

constexpr uint16_t index_port = 0x3CE;
constexpr uint16_t data_port = 0x3CF;

constexpr uint8_t enable_set_reset_index = 0x01;
constexpr uint8_t data_rotate_index = 0x03;
constexpr uint8_t read_map_select_index = 0x04;
constexpr uint8_t graphics_mode_index = 0x05;
constexpr uint8_t bit_mask_index = 0x08;

constexpr uint8_t read_mode_bit = 0x08;  // in Graphics Mode

}  // namespace

void VgaAdapter::out_word(uint16_t port, uint16_t value)
{
    // A 16-bit OUT puts the high byte on the next port up.
    out_byte(port, static_cast<uint8_t>(value & 0xFF));
    out_byte(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void VgaAdapter::out_byte(uint16_t port, uint8_t value)
{
    if (port == index_port)
        m_index = value & 0x0F;  // the index register has four bits
    else if (port == data_port) {
        if (m_index < m_registers.size())  // no register there: the write goes nowhere
            m_registers[m_index] = value;
    }
    else
        throw std::logic_error("VgaAdapter: port not modelled");
}

uint8_t VgaAdapter::read_memory(uint16_t offset)
{
    if (m_registers[graphics_mode_index] & read_mode_bit)
        throw std::logic_error("VgaAdapter: read mode 1 not modelled");
    for (int plane = 0; plane < 4; ++plane)
        m_latches[plane] = m_planes[plane][offset];
    return m_latches[m_registers[read_map_select_index] & 0x03];
}

void VgaAdapter::write_memory(uint16_t offset, uint8_t value)
{
    const uint8_t mode = write_mode();
    const uint8_t mask = m_registers[bit_mask_index];
    for (int plane = 0; plane < 4; ++plane) {
        // Write mode 2 spreads bit p of the value over plane p; write mode 0 writes the value as is.
        const uint8_t data = mode == 2 ? ((value >> plane) & 1 ? 0xFF : 0x00) : value;
        m_planes[plane][offset] = static_cast<uint8_t>((data & mask) | (m_latches[plane] & ~mask));
    }
}

uint8_t VgaAdapter::write_mode() const
{
    const uint8_t mode = m_registers[graphics_mode_index] & 0x03;
    if (mode != 0 && mode != 2)
        throw std::logic_error("VgaAdapter: write modes 1 and 3 not modelled");
    if (m_registers[data_rotate_index] & 0x18)
        throw std::logic_error("VgaAdapter: only the replace function is modelled");
    // Write mode 2 ignores rotation and set/reset; write mode 0 would apply them.
    if (mode == 0 && ((m_registers[data_rotate_index] & 0x07) || (m_registers[enable_set_reset_index] & 0x0F)))
        throw std::logic_error("VgaAdapter: rotation and set/reset not modelled");
    return mode;
}

}  // namespace korvane
