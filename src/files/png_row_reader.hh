#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/palette.hh"

struct png_struct_def;
struct png_info_def;
struct png_unknown_chunk_t;

namespace korvane {

// What a PNG's chunks before its picture data say.
struct PngHeading {
    uint32_t width = 0;
    uint32_t height = 0;
    int bit_depth = 0;
    bool indexed = false;     // its pixels are palette indices
    bool truecolour = false;  // red, green and blue, no alpha
    bool interlaced = false;
    std::string kind;  // all that in words: "a 16-bit grey PNG"
    std::vector<Rgb> palette;
    std::optional<std::string> note;  // the text of its note (tEXt) of the key asked for
    size_t row_bytes = 0;             // a row as the file stores it, without its filter byte
};

// A PNG file read a row at a time, so that a picture of any height passes through a row's
// worth of memory. The rows come as the file stores them, packed and unfiltered. Every chunk's
// CRC and the picture data's adler32 are checked, and what libpng would only warn about is
// refused too. Of the chunks that the rows do not need only the one note asked for is kept:
// the others are passed over, none inflated, so that what a file costs does not grow with its
// chunks.
class PngRowReader {
public:
    PngRowReader() = default;
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;
    ~PngRowReader();

    // Each an empty string, or what is wrong with the file; after a failure it is done with.
    // Reads the header, and the note of this key; a file that does not end as a PNG ends is
    // refused at once as cut short, and what is not a regular file before it is opened.
    [[nodiscard]] std::string open(const std::string& path, std::string_view note_key = {});
    const PngHeading& heading() const { return m_heading; }
    // The next row, heading().row_bytes of it.
    [[nodiscard]] std::string read_row(std::span<uint8_t> row);
    // Once the last row is read: the rest of the file, which must end it.
    [[nodiscard]] std::string finish();

private:
    static int take_chunk(png_struct_def* png, png_unknown_chunk_t* chunk);
    std::string failed();
    void close();

    std::FILE* m_file = nullptr;
    png_struct_def* m_png = nullptr;
    png_info_def* m_info = nullptr;
    std::string m_error;  // what libpng said last
    PngHeading m_heading;
    std::string m_note_key;
    bool m_in_heading = false;  // the chunks before the picture data are being read
};

}  // namespace korvane
