#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/palette.hh"
#include "base/pixel_size.hh"
#include "files/png_header.hh"
#include "movie/frame_maker.hh"
#include "movie/zoom_schedule.hh"

namespace korvane {

// What makes every key picture of one movie, as their notes record it, and the folder they
// are kept in. Key j lies there as key-000j.png, an indexed PNG as a free view is written,
// with a note (a strip note of the whole picture) that names the movie and the key: its
// centre and span as decimal text, its limit, the pictures' size and palette, and what else
// makes their pixels, under a digest.
struct MovieKeys {
    std::string folder;
    PixelSize size;      // a key picture's: twice a frame's each way
    std::string center;  // "RE,IM", as precise as the view is
    ZoomRequest zoom;    // the spans and limits; the length plays no part
    std::string view;    // what else makes the pictures, in lines "name value" that each end in a newline
    std::vector<Rgb> palette;
};

std::string key_path(const std::string& folder, uint32_t index);
PngText key_note(const MovieKeys& keys, const KeyPicture& key);

// What is in a key's place in the folder: nothing, the key whole, a file that cannot be the
// key (cut short, damaged, no note of ours: it is traced again), or another movie's picture
// or another key's, which is not ours to replace. why says what, for the two last.
enum class KeyState { missing, whole, damaged, foreign };
struct KeyFound {
    KeyState state = KeyState::missing;
    std::string why;
};

// Reads the key's file through, every chunk's CRC and the picture data checked; into image
// too, when one is given, its pixels and palette, as the picture is whole.
KeyFound find_key(const MovieKeys& keys, const KeyPicture& key, KeyImage* image = nullptr);

// The folder a movie's key pictures go to by default: beside it, its name with ".keys" for
// its extension (movie.mp4: movie.keys).
std::string keys_folder_beside(const std::string& movie);

// Makes the folder unless it is there: an empty string, or what went wrong.
std::string make_folder(const std::string& folder);

}  // namespace korvane
