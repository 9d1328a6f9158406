#pragma once

#include <memory>
#include <string_view>

#include "platform/pictures/pixel_presenter.hh"

namespace korvane {

// Sixel images: one colour register for each of the picture's colours (as far as the
// terminal's registers go), set to it as
// exactly as sixel's percentages allow, and every pixel drawn in its own register, with no
// dithering.
class SixelEncoder final : public ImageEncoder {
public:
    // registers: the terminal's colour registers, 0 where it does not say.
    explicit SixelEncoder(int registers = 0);
    ~SixelEncoder() override;

    void encode(const IndexedImage& picture, std::string& out) override;
    // A part is an image of its own, drawn over what is there from the cursor's cell.
    void encode_part(const IndexedImage& part, uint32_t /*x*/, uint32_t /*y*/, std::string& out) override
    {
        encode(part, out);
    }
    uint32_t height_step() const override { return 6; }  // a sixel is six pixels high

    // Ends an image cut short and takes the terminal out of sixel data; safe to write at any
    // time, from a signal handler too.
    static constexpr std::string_view teardown =
        "\030"      // CAN: abandons an unfinished sixel image
        "\033\\";  // ST: ends its control string, wherever the terminal is in it

private:
    struct Library;
    std::unique_ptr<Library> m_library;
};

}  // namespace korvane
