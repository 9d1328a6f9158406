#pragma once

#include <cstdint>
#include <vector>

#include "base/indexed_image.hh"

namespace korvane {

// The picture as an 8-bit indexed PNG.
std::vector<uint8_t> encode_indexed_png(const IndexedImage& image);

}  // namespace korvane
