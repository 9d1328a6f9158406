/*
 * Holds a fixed set of colour cycles and turns a cycle into the colour table of a picture. The set
 * is built once, on first use, and is handed out by reference, so a pointer got by name stays
 * valid while the program runs. band_colors then samples a cycle at evenly spaced places, one for
 * each band, and either holds the stop's colour or blends it with the next.
 */
#include "base/band_palette.hh"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr Rgb rgb(uint32_t hex)
{
    return Rgb{static_cast<uint8_t>(hex >> 16), static_cast<uint8_t>(hex >> 8), static_cast<uint8_t>(hex)};
}

// The 16-colour palette's band colours, 1..15, each held for a fifteenth of the cycle.
BandPalette vga_palette()
{
    BandPalette palette{"vga", {}, false};
    // Entry 0 is left out because band_colors puts it in front itself. For fifteen bands
    // band_colors makes this same division, so the doubles are equal and each band meets its own
    // stop.
    for (size_t color = 1; color < default_palette.size(); ++color)
        palette.stops.push_back(ColorStop{static_cast<double>(color - 1) / 15.0, default_palette[color]});
    return palette;
}

std::vector<BandPalette> make_built_ins()
{
    return {
        vga_palette(),
        {"ocean", {{0, rgb(0x03045e)}, {0.3, rgb(0x0077b6)}, {0.55, rgb(0xe0fbfc)}, {0.75, rgb(0xf4a261)},
                   {0.9, rgb(0x6a040f)}}},
        {"fire", {{0, rgb(0x200000)}, {0.35, rgb(0xc81e00)}, {0.6, rgb(0xff9a00)}, {0.8, rgb(0xfff0a0)},
                  {0.92, rgb(0xff5000)}}},
        {"grey", {{0, rgb(0x202020)}, {0.5, rgb(0xf0f0f0)}}},
        {"rainbow", {{0, rgb(0xff0000)}, {1 / 6.0, rgb(0xffff00)}, {2 / 6.0, rgb(0x00ff00)}, {3 / 6.0, rgb(0x00ffff)},
                     {4 / 6.0, rgb(0x0000ff)}, {5 / 6.0, rgb(0xff00ff)}}},
    };
}

// The difference is taken as int, so a falling channel works too: 200 to 100 at share 0.25 gives
// 175.
uint8_t blend(uint8_t from, uint8_t to, double share)
{
    return static_cast<uint8_t>(std::lround(from + (to - from) * share));
}

}  // namespace

std::span<const BandPalette> built_in_palettes()
{
    static const std::vector<BandPalette> palettes = make_built_ins();
    return palettes;
}

const BandPalette* built_in_palette(std::string_view name)
{
    const std::span<const BandPalette> palettes = built_in_palettes();
    const auto found = std::ranges::find(palettes, name, &BandPalette::name);
    return found == palettes.end() ? nullptr : &*found;
}

std::string built_in_palette_names()
{
    std::string names;
    for (const BandPalette& palette : built_in_palettes())
        names.append(names.empty() ? "" : ", ").append(palette.name);
    return names;
}

// Needs at least one stop. With no bands the result is black alone, and nothing is divided by
// zero.
std::vector<Rgb> band_colors(const BandPalette& palette, uint16_t bands)
{
    const std::vector<ColorStop>& stops = palette.stops;
    std::vector<Rgb> colors{default_palette[0]};
    for (uint16_t band = 0; band < bands; ++band) {
        const double at = static_cast<double>(band) / bands;
        // The last stop at or before this place; before the first, the cycle's last.
        const auto after = std::ranges::upper_bound(stops, at, {}, &ColorStop::at);
        const size_t from = after == stops.begin() ? stops.size() - 1 : static_cast<size_t>(after - stops.begin()) - 1;
        const size_t to = (from + 1) % stops.size();
        if (!palette.blended || from == to) {
            colors.push_back(stops[from].color);
            continue;
        }
        // From the last stop to the first the way leads past 1, so a whole turn is added. In
        // "grey" at 0.75, from is the stop at 0.5 and to the one at 0: length is 0.5, share 0.5,
        // and each channel is halfway from 240 to 32, 136.
        const double length = stops[to].at - stops[from].at + (to > from ? 0 : 1);
        // A place before the first stop counts from the last one, a turn earlier: with stops at
        // 0.2 and 0.7, place 0.1 is 0.4 past 0.7.
        const double share = (at - stops[from].at + (at >= stops[from].at ? 0 : 1)) / length;
        const Rgb a = stops[from].color;
        const Rgb b = stops[to].color;
        colors.push_back(Rgb{blend(a.red, b.red, share), blend(a.green, b.green, share), blend(a.blue, b.blue, share)});
    }
    return colors;
}

}  // namespace korvane
