// libFuzzer target for the palette file's reader: any bytes as a palette file. A file is
// refused with the line it failed on, or gives stops that any number of bands can be drawn from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/palette_file.hh"

namespace {

// Stops the run so that libFuzzer keeps the input; unlike assert it survives NDEBUG.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const korvane::PaletteText read = korvane::read_palette_text(text, "fuzzed");
    if (!read.error.empty()) {
        require(read.error.starts_with("line ") || read.error == "no colour stops");
        return 0;
    }
    const auto& stops = read.palette.stops;
    require(!stops.empty() && stops.size() <= korvane::most_palette_stops);
    for (size_t i = 0; i < stops.size(); ++i)
        require(stops[i].at >= 0 && stops[i].at < 1 && (i == 0 || stops[i - 1].at < stops[i].at));
    const auto bands = static_cast<uint16_t>(2 + (size == 0 ? 0 : data[0]) % 254);
    require(korvane::band_colors(read.palette, bands).size() == size_t{bands} + 1u);
    return 0;
}
