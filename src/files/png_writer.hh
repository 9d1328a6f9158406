#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/byte_output.hh"
#include "files/compressed_rows.hh"
#include "files/png_format.hh"
#include "files/png_header.hh"

namespace korvane {

// A PNG written as its compressed rows arrive, in order from the top, so that no more of the
// picture is ever held than the pieces in hand: the header first, then each piece's deflated
// rows framed in IDAT chunks as they fill, then the end of the zlib stream and IEND.
class PngWriter {
public:
    // At most this much picture data a chunk.
    static constexpr size_t chunk_size = 65536;

    PngWriter(const PngFormat& format, ByteOutput& output);

    // Each an empty string, or what went wrong; after a failure the file is not worth finishing.
    // The notes go in the header.
    [[nodiscard]] std::string begin(std::span<const PngText> notes = {});
    [[nodiscard]] std::string add(const CompressedRows& piece);
    [[nodiscard]] std::string finish();

private:
    [[nodiscard]] std::string append(std::span<const uint8_t> data);
    [[nodiscard]] std::string write_chunk();

    PngFormat m_format;
    ByteOutput& m_output;
    std::vector<uint8_t> m_chunk;  // the IDAT being filled, behind room for its length and type
    uint32_t m_rows = 0;           // rows added so far
    uint32_t m_adler = 1;          // of every row added so far
    bool m_begun = false;
};

}  // namespace korvane
