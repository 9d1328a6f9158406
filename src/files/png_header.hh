#pragma once

#include <cstdint>
#include <vector>

#include "files/png_format.hh"

namespace korvane {

// The PNG signature and the chunks before the picture data: IHDR, PLTE, and pHYs when the
// pixels are not square. Empty when libpng refuses the format.
std::vector<uint8_t> png_header(const PngFormat& format);

}  // namespace korvane
