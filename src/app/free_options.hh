#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/band_palette.hh"
#include "plots/free_view.hh"
#include "plots/window_shape.hh"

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

// The view a run asks for: the preset's window and limit unless the flags give their own.
// A run is classic exactly when it has no free flag and a limit the classic plots take.
struct FreeRequest {
    FreeOptions flags;
    int16_t plot = 0;
    bool plot_given = false;
    uint32_t max_iter = 0;  // 0: the plot's own
    bool ega = false;
    bool compare_all = false;
};
bool is_free_run(const FreeRequest& request);
// Faults between the flags, then those of the view itself (free_view_fault), as traced.
std::string free_combination_fault(const FreeRequest& request);
// The window a view without --center asks for: --window's, drawn as given; else a Julia
// set's whole unless --plot gives a preset's, or the preset's, each widened to the picture.
AskedWindow asked_window(const FreeRequest& request);
FreeView free_view_of(const FreeRequest& request);
// The view as it is traced: supersampled, at its factor times the size each way.
FreeView traced_view_of(const FreeRequest& request);

}  // namespace korvane
