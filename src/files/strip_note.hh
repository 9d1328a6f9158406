#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/palette.hh"

namespace korvane {

// Which rows of which picture a PNG holds. A strip made to be joined with the others of its
// picture carries it in a text chunk of its own, and the join reads it back.
// Named before strips were: the PNGs already made carry this key, and the join must read them.
inline constexpr std::string_view strip_note_key = "korvane-band";

struct PictureStrip {
    uint32_t width = 0;  // the whole picture's size
    uint32_t height = 0;
    uint32_t first_row = 0;  // the strip's rows of it, [first_row, end_row)
    uint32_t end_row = 0;
    std::string view;  // what else makes the picture, in lines "name value" that each end in a newline
    // Traced at this many times the size each way and averaged down to truecolour; 1: indexed.
    uint32_t supersample = 1;
};

// The note of a strip of a picture in this palette: a digest of the picture, the strip's rows,
// then the picture's size, its palette's digest, its supersampling (unless 1) and the view's
// lines. The strips of one picture share all but their rows, and the digest tells a note
// changed by hand.
std::string strip_note(const PictureStrip& strip, std::span<const Rgb> palette);

// Reads a note back into strip, and what it records of the palette (palette_record gives it):
// an empty string, or what is wrong with it.
std::string read_strip_note(std::string_view note, PictureStrip& strip, std::string& palette);

// What a note records of a palette: its size and digest.
std::string palette_record(std::span<const Rgb> palette);

}  // namespace korvane
