#include "files/compressed_rows.hh"

#define ZLIB_CONST  // the rows given are only read
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <utility>

#include "base/prefault.hh"

namespace korvane {

namespace {

// Packs a row as PNG stores it, behind the filter byte, and filters it.
void pack_row(std::span<const uint8_t> row, const PngFormat& format, std::vector<uint8_t>& packed)
{
    if (format.truecolour || format.bit_depth() == 8) {
        std::copy(row.begin(), row.end(), packed.begin() + 1);
    } else {
        for (size_t x = 0; x < row.size(); x += 2) {
            const auto high = static_cast<uint8_t>((row[x] & 0x0F) << 4);
            const auto low = static_cast<uint8_t>(x + 1 < row.size() ? row[x + 1] & 0x0F : 0);
            packed[1 + x / 2] = high | low;
        }
    }
    filter_row(format, packed);
}

// Runs deflate over what is in its input, appending everything it gives back.
void deflate_into(z_stream& stream, int flush, std::vector<uint8_t>& out)
{
    std::array<uint8_t, 16384> buffer{};
    do {
        stream.next_out = buffer.data();
        stream.avail_out = static_cast<uInt>(buffer.size());
        ::deflate(&stream, flush);
        out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
    } while (stream.avail_out == 0);
}

// zlib's state (its window, hash table and output buffer, some 256 KiB) is mostly written for
// a picture of any size: its pages are mapped in one go.
voidpf prefaulted_alloc(voidpf /*opaque*/, uInt items, uInt size)
{
    const size_t bytes = size_t{items} * size;
    void* memory = std::malloc(bytes);  // NOLINT(cppcoreguidelines-no-malloc): zlib frees it with free_state
    if (memory != nullptr)
        prefault(memory, bytes);
    return memory;
}

void free_state(voidpf /*opaque*/, voidpf memory)
{
    std::free(memory);  // NOLINT(cppcoreguidelines-no-malloc)
}

}  // namespace

void filter_row(const PngFormat& format, std::span<uint8_t> row)
{
    // Palette rows gain nothing from the filters (0: none); truecolour rows take each byte less
    // the one a pixel to its left (1: sub), so that the flat runs between the edges become runs
    // of zeros. From the right, so that each byte is taken from its neighbour's own value.
    row[0] = format.truecolour ? 1 : 0;
    if (format.truecolour)
        for (size_t i = row.size() - 1; i > 3; --i)
            row[i] = static_cast<uint8_t>(row[i] - row[i - 3]);
}

CompressedRows compress_rows(const PngFormat& format, std::span<const uint8_t> pixels)
{
    const size_t width = format.size.width * format.pixel_bytes();
    const size_t rows = width == 0 ? 0 : pixels.size() / width;
    RowCompressor compressor;
    std::vector<uint8_t> packed(format.row_bytes());
    for (size_t row = 0; row < rows; ++row) {
        pack_row(pixels.subspan(row * width, width), format, packed);
        compressor.add(packed);
    }
    return compressor.take();
}

RowCompressor::RowCompressor() : m_stream(std::make_unique<z_stream>())
{
    m_stream->zalloc = prefaulted_alloc;
    m_stream->zfree = free_state;
    // Pictures of a few flat colour bands: run-length coding at zlib's fastest level packs them
    // nearly as small as its best effort, in a fraction of the time. Raw deflate: the one zlib
    // header of the whole stream is the writer's.
    if (::deflateInit2(m_stream.get(), 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
        throw std::bad_alloc();
}

RowCompressor::~RowCompressor()
{
    ::deflateEnd(m_stream.get());
}

void RowCompressor::add(std::span<const uint8_t> row)
{
    ++m_compressed.rows;
    m_compressed.length += row.size();
    m_compressed.adler = static_cast<uint32_t>(::adler32(m_compressed.adler, row.data(), static_cast<uInt>(row.size())));
    m_stream->next_in = row.data();
    m_stream->avail_in = static_cast<uInt>(row.size());
    deflate_into(*m_stream, Z_NO_FLUSH, m_compressed.deflated);
}

CompressedRows RowCompressor::take()
{
    // A full flush ends the rows on a byte boundary with nothing referring back into them, so
    // the next ones, compressed apart, may follow them directly.
    deflate_into(*m_stream, Z_FULL_FLUSH, m_compressed.deflated);
    // As good as a new stream: the next rows' bytes are those compress_rows would give them.
    ::deflateReset(m_stream.get());
    return std::exchange(m_compressed, CompressedRows{});
}

}  // namespace korvane
