#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/png_format.hh"

namespace korvane {

// A note in a text chunk (tEXt): its keyword, 1..79 printable Latin-1 letters, and its text.
struct PngText {
    std::string key;
    std::string text;
};

// The PNG signature and the chunks before the picture data: IHDR, PLTE, pHYs when the
// pixels are not square, and the notes. Empty when libpng refuses the format or a note.
std::vector<uint8_t> png_header(const PngFormat& format, std::span<const PngText> notes = {});

}  // namespace korvane
