#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace korvane {

struct NewFile {
    std::string name;   // the name it was given
    std::string error;  // or what went wrong, with nothing left behind
};

// The bytes as a file of a name never used before in the current folder: stem, a number
// from 1 up, suffix (stem-0001.png, stem-0002.png, ...). Nothing is ever overwritten, and the
// file appears whole or not at all.
NewFile write_new_file(const std::string& stem, const std::string& suffix, std::span<const uint8_t> bytes);

}  // namespace korvane
