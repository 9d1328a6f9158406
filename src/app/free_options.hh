#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/band_palette.hh"
#include "plots/free_view.hh"

namespace korvane {

// The flags that ask for a free view: any window, any size, a Julia set, its colours.
struct FreeOptions {
    std::optional<FreeWindow> window;
    std::optional<PlanePoint> center;
    std::optional<long double> span;
    std::optional<PixelSize> size;
    std::optional<PlanePoint> julia;
    std::optional<uint16_t> bands;
    std::optional<BandPalette> palette;
    std::optional<uint32_t> supersample;

    bool any() const { return window || center || span || size || julia || bands || palette || supersample; }
};

inline constexpr uint32_t most_supersample = 4;

// Each reads one flag's value (--window; --center or --julia; --span; --size) into its
// field: an empty string, or the one-line message.
std::string read_window(std::string_view flag, const std::string& value, std::optional<FreeWindow>& window);
std::string read_point(std::string_view flag, const std::string& value, std::optional<PlanePoint>& point);
std::string read_span(std::string_view flag, const std::string& value, std::optional<long double>& span);
std::string read_size(std::string_view flag, const std::string& value, std::optional<PixelSize>& size);
// --bands N, 2..255; --supersample K, 2..4.
std::string read_bands(std::string_view flag, const std::string& value, std::optional<uint16_t>& bands);
std::string read_supersample(std::string_view flag, const std::string& value, std::optional<uint32_t>& factor);
// A file flag's value that begins with "--" is a flag whose value was forgotten before it
// (--png --json): the one-line message that says so, else an empty string.
std::string forgotten_value_fault(std::string_view flag, const std::string& value);
// --palette: a built-in palette's name, else a palette file, read there and then.
std::string read_palette(std::string_view flag, const std::string& value, std::optional<BandPalette>& palette);

}  // namespace korvane
