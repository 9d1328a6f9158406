#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/indexed_image.hh"
#include "files/byte_output.hh"
#include "files/png_format.hh"

namespace korvane {

// A whole picture as an indexed PNG, its rows compressed in one piece: an empty string, or
// what went wrong.
[[nodiscard]] std::string write_indexed_png(const IndexedImage& image, std::optional<PixelAspect> aspect,
                                            ByteOutput& output);

// The same in memory, square pixels; empty when it cannot be made.
std::vector<uint8_t> encode_indexed_png(const IndexedImage& image);

}  // namespace korvane
