/*
 * Checks the sixel text an encoder writes by reading it back into pixels. Each test encodes a
 * picture, passes the bytes to decode, and asserts that the result is readable before it looks at
 * registers or pixels. Registers are compared with the palette through percent, since sixel
 * colours are percentages, and pixels with the register numbers the source picture calls for. The
 * two tests with a palette of 65 colours share one picture.
 */
#include "platform/pictures/sixel_encoder.hh"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/palette.hh"

namespace korvane {
namespace {

struct Percentages {
    int red, green, blue;
    bool operator==(const Percentages&) const = default;
};

// A sixel image read back: its colour registers, and the register that painted each pixel
// (-1 where none did, -2 where more than one did).
struct DecodedSixel {
    bool enveloped = false;  // DCS q ... ST
    std::string raster_attributes;
    std::map<int, Percentages> registers;
    int width = 0;
    int height = 0;
    std::vector<int> pixels;
    // Starts true and is cleared by a missing envelope, a colour space other than 2 or a byte the
    // reader has no branch for.
    bool readable = true;
};

// Walks the bytes once with a pen position (x, band) and a current register, noting each painted
// pixel in a map. The picture's size comes from the raster attributes, so the pixels are laid out
// only after the walk.
DecodedSixel decode(const std::string& bytes)
{
    DecodedSixel image;
    if (!bytes.starts_with("\033Pq") || !bytes.ends_with("\033\\")) {
        image.readable = false;
        return image;
    }
    image.enveloped = true;
    // Drops three bytes in front (ESC P q) and two behind (ESC \), hence the 5.
    const std::string body = bytes.substr(3, bytes.size() - 5);
    size_t at = 0;
    // Reads digits from the current place and leaves it on the first byte after them; with no
    // digit there it gives 0 and does not move.
    const auto number = [&] {
        int value = 0;
        while (at < body.size() && std::isdigit(static_cast<unsigned char>(body[at])))
            value = value * 10 + (body[at++] - '0');
        return value;
    };
    std::map<std::pair<int, int>, int> painted;  // (x, y) -> register, -2 when painted twice
    int x = 0;
    int band = 0;
    int color = 0;
    while (at < body.size()) {
        const char c = body[at];
        if (c == '"') {
            const size_t end = body.find_first_not_of("0123456789;", at + 1);
            image.raster_attributes = body.substr(at + 1, end - at - 1);
            at = end;
        } else if (c == '#') {
            ++at;
            // A bare "#1" only selects register 1, while "#1;2;67;33;0" sets its colour as well
            // and leaves it selected.
            color = number();
            if (at < body.size() && body[at] == ';') {
                ++at;
                const int space = number();
                std::array<int, 3> rgb{};
                for (int& channel : rgb) {
                    ++at;  // ';'
                    channel = number();
                }
                // Colour space 2 is RGB in percent, the only one the comparisons with percent can
                // use.
                if (space != 2)
                    image.readable = false;
                image.registers[color] = {rgb[0], rgb[1], rgb[2]};
            }
        } else if (c == '$') {
            // Back to the left edge of the same band, so that another colour can fill the pixels
            // still unpainted there.
            x = 0;
            ++at;
        } else if (c == '-') {
            x = 0;
            ++band;
            ++at;
        } else if (c == '!' || (c >= '?' && c <= '~')) {
            int repeat = 1;
            if (c == '!') {
                ++at;
                repeat = number();
            }
            // A data byte holds six pixels of one column, lowest bit at the top: 'A' - '?' is 2,
            // so bit 1 alone is set and row band * 6 + 1 is painted.
            const int bits = body[at++] - '?';
            for (int i = 0; i < repeat; ++i, ++x)
                for (int bit = 0; bit < 6; ++bit)
                    if (bits & (1 << bit)) {
                        // A second painting counts as a fault even in the same register, because
                        // the pixel is already in the map.
                        auto [it, fresh] = painted.try_emplace({x, band * 6 + bit}, color);
                        if (!fresh)
                            it->second = -2;
                    }
        } else {
            image.readable = false;
            ++at;
        }
    }
    // Width and height are the last two fields: "1;1;65;6" gives 65 and 6.
    const size_t semicolon = image.raster_attributes.rfind(';');
    const size_t before = image.raster_attributes.rfind(';', semicolon - 1);
    if (semicolon == std::string::npos || before == std::string::npos)
        return image;
    image.width = std::stoi(image.raster_attributes.substr(before + 1, semicolon - before - 1));
    image.height = std::stoi(image.raster_attributes.substr(semicolon + 1));
    image.pixels.assign(size_t(image.width) * size_t(image.height), -1);
    for (const auto& [place, reg] : painted)
        if (place.first < image.width && place.second < image.height)
            image.pixels[size_t(place.second) * size_t(image.width) + size_t(place.first)] = reg;
    return image;
}

int percent(uint8_t channel)
{
    return static_cast<int>(std::lround(channel * 100.0 / 255.0));
}

TEST(SixelEncoder, SetsSixteenRegistersToThePaletteWhateverThePictureUses)
{
    // Only colour 9 occurs in the picture, yet all 16 registers are expected.
    const std::vector<uint8_t> one_colour(size_t{8} * 6, 9);
    SixelEncoder encoder;
    std::string out;
    encoder.encode({8, 6, one_colour}, out);
    const DecodedSixel image = decode(out);
    ASSERT_TRUE(image.readable) << out;
    ASSERT_EQ(image.registers.size(), 16u);
    for (int i = 0; i < 16; ++i) {
        const Rgb& color = default_palette[size_t(i)];
        // 0x55 and 0xAA lie between two percentages: 33 and 67 are the nearest.
        EXPECT_EQ(image.registers.at(i), (Percentages{percent(color.red), percent(color.green), percent(color.blue)}))
            << "register " << i;
    }
    EXPECT_EQ(image.registers.at(6), (Percentages{67, 33, 0})) << "brown";
}

// A free view's picture of 65 colours, 65 x 6 pixels, each colour in a column of its own.
struct BandPicture {
    BandPicture()
    {
        // Red climbs to 192 and blue falls to 191, so every value fits a byte and no two colours
        // are equal.
        for (int i = 0; i < 65; ++i)
            palette.push_back(Rgb{static_cast<uint8_t>(i * 3), 0xFF, static_cast<uint8_t>(255 - i)});
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>(i % 65);
    }
    std::vector<Rgb> palette;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t{65} * 6);
};

// A palette of a free view's bands: a register for each colour, made again when they change.
TEST(SixelEncoder, SetsARegisterForEachColourOfAnyPalette)
{
    const BandPicture band;
    const std::vector<Rgb>& palette = band.palette;
    const std::vector<uint8_t>& pixels = band.pixels;
    SixelEncoder encoder;
    // One encoder serves all three rounds, so registers kept from the round before would show up
    // as a wrong count or colour.
    for (const size_t colours : {size_t{65}, size_t{16}, size_t{65}}) {
        SCOPED_TRACE(colours);
        std::vector<uint8_t> shown = pixels;
        // Keeps every index inside the shortened palette: with 16 colours, pixel 64 becomes 0.
        for (uint8_t& pixel : shown)
            pixel = static_cast<uint8_t>(pixel % colours);
        std::string out;
        encoder.encode({65, 6, shown, std::span(palette).first(colours)}, out);
        const DecodedSixel image = decode(out);
        ASSERT_TRUE(image.readable) << out;
        ASSERT_EQ(image.registers.size(), colours);
        EXPECT_EQ(image.registers.at(64 % static_cast<int>(colours)),
                  (Percentages{percent(palette[64 % colours].red), 100, percent(palette[64 % colours].blue)}));
        for (size_t i = 0; i < shown.size(); ++i)
            ASSERT_EQ(image.pixels[i], shown[i]) << "pixel " << i;
    }
}

// A terminal of 16 registers and a palette of 65: neighbouring colours share a register, set
// to the first of them.
TEST(SixelEncoder, NeighbouringColoursShareWhereTheRegistersAreFewer)
{
    const BandPicture band;
    const std::vector<Rgb>& palette = band.palette;
    const std::vector<uint8_t>& pixels = band.pixels;
    SixelEncoder encoder(16);
    std::string out;
    encoder.encode({65, 6, pixels, palette}, out);
    const DecodedSixel image = decode(out);
    ASSERT_TRUE(image.readable) << out;
    ASSERT_EQ(image.registers.size(), 16u);
    // Colours 0 to 4 fall in register 0 and 5 to 8 in register 1: 5 * 16 / 65 is 1, 9 * 16 / 65 is
    // 2.
    for (size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(image.pixels[i], pixels[i] * 16 / 65) << "pixel " << i;
    EXPECT_EQ(image.registers.at(1), (Percentages{percent(palette[5].red), 100, percent(palette[5].blue)}))
        << "register 1 takes colours 5 to 8";
}

TEST(SixelEncoder, PaintsEveryPixelOnceInItsOwnRegister)
{
    struct Size {
        uint32_t width, height;
    };
    // Heights are whole bands of six rows; widths of 37 and 5 are odd.
    for (const Size size : {Size{16, 12}, Size{37, 18}, Size{5, 6}}) {
        std::vector<uint8_t> pixels(size_t(size.width) * size_t(size.height));
        for (uint32_t y = 0; y < size.height; ++y)
            for (uint32_t x = 0; x < size.width; ++x)
                pixels[size_t(y * size.width + x)] = static_cast<uint8_t>((x * 7 + y * 3 + x * y) % 16);
        SixelEncoder encoder;
        // Text already in the string must survive, since encode appends; its six bytes are cut off
        // before decoding.
        std::string out = "before";
        encoder.encode({{size.width, size.height}, pixels}, out);
        ASSERT_TRUE(out.starts_with("before"));
        const DecodedSixel image = decode(out.substr(6));
        ASSERT_TRUE(image.readable);
        // Square pixels, and exactly the picture's size.
        EXPECT_EQ(image.raster_attributes, "1;1;" + std::to_string(size.width) + ";" + std::to_string(size.height));
        ASSERT_EQ(image.pixels.size(), pixels.size());
        // A pixel left out (-1) or painted twice (-2) can equal no source value, so equality also
        // proves it was painted exactly once.
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(image.pixels[i], pixels[i]) << "pixel " << i % size_t(size.width) << "," << i / size_t(size.width)
                                                  << " of " << size.width << "x" << size.height;
    }
}

}  // namespace
}  // namespace korvane
