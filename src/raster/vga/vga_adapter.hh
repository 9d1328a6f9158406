#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvane {

// A model of a VGA adapter in a 16-colour planar mode, as far as the raster drives it: the four
// planes behind segment A000h, their latches, and the Graphics Controller at ports 3CEh/3CFh.
// What it does not model (write modes 1 and 3, read mode 1, rotation, logical functions,
// set/reset) it refuses with std::logic_error instead of pretending to do.
class VgaAdapter {
public:
    static constexpr size_t plane_size = 0x10000;  // one segment

    // To 3CEh: the low byte selects the register, the high byte is written to it through 3CFh.
    void out_word(uint16_t port, uint16_t value);
    // To 3CEh: selects the register; to 3CFh: writes the selected register.
    void out_byte(uint16_t port, uint8_t value);

    // A000h:offset. A read loads all four latches and returns the plane Read Map Select names.
    uint8_t read_memory(uint16_t offset);
    void write_memory(uint16_t offset, uint8_t value);

    uint8_t graphics_index() const { return m_index; }
    uint8_t graphics_register(uint8_t index) const { return m_registers.at(index); }
    uint8_t plane_byte(int plane, uint16_t offset) const { return m_planes[plane][offset]; }

private:
    uint8_t write_mode() const;

    std::array<std::array<uint8_t, plane_size>, 4> m_planes{};
    std::array<uint8_t, 4> m_latches{};
    uint8_t m_index = 0;
    // 00h..08h as the BIOS leaves them after setting a 16-colour graphics mode.
    std::array<uint8_t, 9> m_registers = {
        0x00,  // 00h Set/Reset
        0x00,  // 01h Enable Set/Reset: off
        0x00,  // 02h Color Compare
        0x00,  // 03h Data Rotate/Function Select: no rotation, replace
        0x00,  // 04h Read Map Select: plane 0
        0x00,  // 05h Graphics Mode: write mode 0, read mode 0
        0x05,  // 06h Miscellaneous: graphics, memory at A000h, 64 KiB
        0x0F,  // 07h Color Don't Care
        0xFF,  // 08h Bit Mask: all pixels
    };
};

}  // namespace korvane
