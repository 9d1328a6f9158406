#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "explore/explore_view.hh"

namespace korvane {

// What a new view shows before its first tiles come: the old picture moved and scaled to it,
// each new pixel taking the old pixel over the same point of the plane (black where the old
// picture did not reach, and all black for another plane, a Julia set's or the set's). Its
// colours are taken round the new view's bands where it has fewer.
std::vector<uint8_t> view_preview(std::span<const uint8_t> old_picture, const ExploreView& old_view, PixelSize old_size,
                                  const ExploreView& view, PixelSize size);

// The picture with the pixels where it differs from `other` in white and everything else
// darker, so that the differences stand out; and how many there are.
struct Difference {
    std::vector<uint8_t> picture;
    uint64_t pixels = 0;
};
Difference difference_overlay(std::span<const uint8_t> picture, std::span<const uint8_t> other);

}  // namespace korvane
