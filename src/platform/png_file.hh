#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "raster/palette.hh"

namespace korvane {

// A picture of palette indices, one byte a pixel, row after row from the top.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::span<const uint8_t> pixels;
    std::span<const Rgb> palette = default_palette;  // at most 256 colours
};

// The picture as an 8-bit indexed PNG.
std::vector<uint8_t> encode_indexed_png(const IndexedImage& image);

// A file that appears under its name complete or not at all: the bytes go to a new file
// beside the target, renamed into place by commit. Opened early, so that a path that cannot
// be written fails before the work that fills it. Removed unless committed.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    // An empty string, or what went wrong.
    std::string open(const std::string& path);
    std::string commit(const std::vector<uint8_t>& bytes);

private:
    void discard();

    std::string m_path;
    std::string m_temporary;
    int m_fd = -1;
};

}  // namespace korvane
