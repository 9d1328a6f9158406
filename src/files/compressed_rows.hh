#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "files/png_format.hh"

struct z_stream_s;

namespace korvane {

// Some consecutive full rows of a picture, compressed on their own so that a picture's rows
// can be compressed on several threads at once and joined in order into one zlib stream.
struct CompressedRows {
    uint32_t rows = 0;
    std::vector<uint8_t> deflated;  // raw deflate, no zlib header, ending in a full flush
    uint32_t adler = 1;             // adler32 of the uncompressed rows
    uint64_t length = 0;            // their uncompressed bytes, filter bytes included
};

// Whole rows of palette indices, one byte a pixel, or of colours, three bytes a pixel;
// format.width pixels a row. Pure and thread-safe.
CompressedRows compress_rows(const PngFormat& format, std::span<const uint8_t> pixels);

// A row as PNG stores it, its filter byte then its packed pixels, filtered in place as
// compress_rows filters its rows, so that rows read back from a file compress as they were.
void filter_row(const PngFormat& format, std::span<uint8_t> row);

// Rows compressed as they come, one at a time, as compress_rows compresses them: the same
// rows give the same bytes. Each row as PNG stores it, its filter byte and then its
// packed pixels.
class RowCompressor {
public:
    RowCompressor();
    RowCompressor(const RowCompressor&) = delete;
    RowCompressor& operator=(const RowCompressor&) = delete;
    ~RowCompressor();

    void add(std::span<const uint8_t> row);
    // The rows added since the last take, compressed; the next row begins anew.
    CompressedRows take();

private:
    std::unique_ptr<z_stream_s> m_stream;
    CompressedRows m_compressed;
};

}  // namespace korvane
