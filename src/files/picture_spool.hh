#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "files/compressed_rows.hh"
#include "files/png_format.hh"

namespace korvane {

// A picture's compressed rows in a temporary file that no name leads to, so that a picture
// of any size can be kept and read back a piece at a time while memory holds only the pieces
// in hand. The file goes with the spool, or with the process however it ends.
class PictureSpool {
public:
    explicit PictureSpool(const PngFormat& format) : m_format(format) {}
    PictureSpool(const PictureSpool&) = delete;
    PictureSpool& operator=(const PictureSpool&) = delete;
    ~PictureSpool();

    // Each an empty string, or what went wrong.
    // In folder, or in $TMPDIR (else /tmp) when it is empty.
    [[nodiscard]] std::string open(const std::string& folder = {});
    // Pieces of rows in order from the top, as compress_rows made them of this format's rows.
    [[nodiscard]] std::string add(const CompressedRows& piece);
    // Gives take the rows of the piece that began at first_row, one at a time from its top,
    // each one palette index a byte, so that no more than a row is held; from any thread,
    // once the adding is done.
    using TakeRow = std::function<void(uint32_t row_in_piece, std::span<const uint8_t> pixels)>;
    [[nodiscard]] std::string read(uint32_t first_row, const TakeRow& take) const;

private:
    struct Entry {
        uint32_t first_row = 0;
        uint32_t rows = 0;
        uint64_t offset = 0;
        uint64_t size = 0;
    };

    PngFormat m_format;
    std::string m_folder;
    int m_fd = -1;
    uint64_t m_size = 0;
    uint32_t m_rows = 0;
    std::vector<Entry> m_entries;
};

}  // namespace korvane
