/*
 * Builds one PNG out of rows that were deflated in separate pieces and sends it to a ByteOutput.
 * The calls must come in the order begin, add, finish; each passes zlib stream bytes to append,
 * which gathers them in m_chunk until write_chunk frames and sends them. Chunk borders therefore
 * fall anywhere in the stream, with no regard to pieces or rows. The stream's checksum is combined
 * from the pieces' own, so the raw rows are not needed here.
 */
#include "files/png_writer.hh"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace korvane {

namespace {

constexpr size_t chunk_head = 8;  // length and type

void put_big_endian(uint32_t value, uint8_t* at)
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// Fills in the chunk's length and type in front of its data and appends its CRC.
void frame_chunk(const char (&type)[5], std::vector<uint8_t>& chunk)
{
    put_big_endian(static_cast<uint32_t>(chunk.size() - chunk_head), chunk.data());
    std::copy(type, type + 4, chunk.begin() + 4);
    // A PNG's CRC covers the type and the data but not the length, hence the 4 bytes skipped.
    const auto crc = static_cast<uint32_t>(::crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
    chunk.resize(chunk.size() + 4);
    put_big_endian(crc, chunk.data() + chunk.size() - 4);
}

}  // namespace

PngWriter::PngWriter(const PngFormat& format, ByteOutput& output) : m_format(format), m_output(output)
{
    m_chunk.reserve(chunk_head + chunk_size + 4);
    m_chunk.resize(chunk_head);
}

std::string PngWriter::begin(std::span<const PngText> notes)
{
    const std::vector<uint8_t> header = png_header(m_format, notes);
    if (header.empty())
        return "cannot make a PNG of " + std::to_string(m_format.size.width) + "x" +
               std::to_string(m_format.size.height) + " pixels in " +
               (m_format.truecolour ? std::string("truecolour") : std::to_string(m_format.palette.size()) + " colours");
    m_begun = true;
    if (std::string error = m_output.write(header); !error.empty())
        return error;
    // The zlib stream's header: deflate with a 32 KiB window, the fastest level.
    constexpr std::array<uint8_t, 2> zlib_header = {0x78, 0x01};
    return append(zlib_header);
}

std::string PngWriter::add(const CompressedRows& piece)
{
    if (!m_begun)
        return "the PNG's header comes first";
    if (m_rows + piece.rows > m_format.size.height)
        return "more rows than the picture's " + std::to_string(m_format.size.height);
    m_rows += piece.rows;
    // Combining takes the length of the piece's uncompressed bytes, not of its deflated ones, and
    // is right only in picture order. m_adler starts at 1, the adler32 of no bytes.
    m_adler = static_cast<uint32_t>(::adler32_combine(m_adler, piece.adler, static_cast<z_off_t>(piece.length)));
    // Pieces are laid end to end, so each must stop on a byte boundary with no block marked final:
    // finish adds the block that ends the stream.
    return append(piece.deflated);
}

std::string PngWriter::finish()
{
    if (!m_begun)
        return "the PNG's header comes first";
    if (m_rows != m_format.size.height)
        return "the PNG has " + std::to_string(m_rows) + " of its " + std::to_string(m_format.size.height) + " rows";
    // The last block: empty, marked final, in fixed codes; then the adler32 of every row.
    std::array<uint8_t, 6> end = {0x03, 0x00};
    put_big_endian(m_adler, end.data() + 2);
    if (std::string error = append(end); !error.empty())
        return error;
    if (std::string error = write_chunk(); !error.empty())
        return error;
    std::vector<uint8_t> iend(chunk_head);
    frame_chunk("IEND", iend);
    return m_output.write(iend);
}

std::string PngWriter::append(std::span<const uint8_t> data)
{
    while (!data.empty()) {
        // Not 0 here, since a full chunk is written at once below: with 65530 bytes of data held
        // and 10 arriving, 6 go in, the chunk leaves and 4 start the next.
        const size_t room = chunk_head + chunk_size - m_chunk.size();
        const size_t taken = std::min(room, data.size());
        m_chunk.insert(m_chunk.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(taken));
        data = data.subspan(taken);
        if (m_chunk.size() == chunk_head + chunk_size)
            if (std::string error = write_chunk(); !error.empty())
                return error;
    }
    return {};
}

std::string PngWriter::write_chunk()
{
    // Nothing is held when the stream's end exactly filled a chunk; no empty IDAT is written then.
    if (m_chunk.size() == chunk_head)
        return {};
    frame_chunk("IDAT", m_chunk);
    std::string error = m_output.write(m_chunk);
    m_chunk.resize(chunk_head);
    return error;
}

}  // namespace korvane
