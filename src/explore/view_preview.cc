#include "explore/view_preview.hh"

#include <array>
#include <cmath>

namespace korvane {

namespace {

constexpr uint8_t white = 15;

// Along one axis, the old pixel under each new one; -1 off the old picture.
std::vector<int64_t> old_pixels(uint32_t count, uint32_t old_count, auto old_place_of)
{
    std::vector<int64_t> old(count);
    for (uint32_t i = 0; i < count; ++i) {
        const long double place = std::nearbyint(old_place_of(i));
        old[i] = place >= 0 && place < old_count ? static_cast<int64_t>(place) : -1;
    }
    return old;
}

// Bright colours to their dark halves, light grey to dark grey; white is left to the differences.
constexpr std::array<uint8_t, 16> darker{0, 1, 2, 3, 4, 5, 6, 8, 0, 1, 2, 3, 4, 5, 6, 7};

}  // namespace

std::vector<uint8_t> view_preview(std::span<const uint8_t> old_picture, const ExploreView& old_view, PixelSize old_size,
                                  const ExploreView& view, PixelSize size)
{
    std::vector<uint8_t> picture(size_t{size.width} * size.height, 0);
    if (old_view.julia != view.julia || old_picture.size() != size_t{old_size.width} * old_size.height)
        return picture;
    // Offsets from the old centre: the centres' difference is taken once, and is small.
    const PlaneOffset moved = view.place.offset_from(old_view.place);
    const std::vector<int64_t> columns = old_pixels(size.width, old_size.width, [&](uint32_t x) {
        const PlaneOffset offset = offset_of(view, size, {static_cast<long double>(x), 0});
        return picture_point(old_view, old_size, {moved.re + offset.re, 0}).x;
    });
    const std::vector<int64_t> rows = old_pixels(size.height, old_size.height, [&](uint32_t y) {
        const PlaneOffset offset = offset_of(view, size, {0, static_cast<long double>(y)});
        return picture_point(old_view, old_size, {0, moved.im + offset.im}).y;
    });
    for (uint32_t y = 0; y < size.height; ++y) {
        if (rows[y] < 0)
            continue;
        const uint8_t* old_row = old_picture.data() + static_cast<size_t>(rows[y]) * old_size.width;
        uint8_t* row = picture.data() + size_t{y} * size.width;
        for (uint32_t x = 0; x < size.width; ++x)
            if (columns[x] >= 0)
                row[x] = old_row[columns[x]];
    }
    // Fewer bands: the old colours taken round the new ones, so that every one is in the palette.
    if (view.bands < old_view.bands)
        for (uint8_t& color : picture)
            color = color == 0 ? 0 : static_cast<uint8_t>((color - 1) % view.bands + 1);
    return picture;
}

Difference difference_overlay(std::span<const uint8_t> picture, std::span<const uint8_t> other)
{
    Difference difference;
    difference.picture.resize(picture.size());
    for (size_t i = 0; i < picture.size(); ++i) {
        const bool differs = i >= other.size() || picture[i] != other[i];
        difference.pixels += differs;
        difference.picture[i] = differs ? white : darker[picture[i] & 0x0F];
    }
    return difference;
}

}  // namespace korvane
