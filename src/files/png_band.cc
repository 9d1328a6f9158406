#include "files/png_band.hh"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>

namespace korvane {

namespace {

// Packs a row of indices as PNG stores it, behind the filter byte (0: none; palette rows gain
// nothing from the others).
void pack_row(std::span<const uint8_t> row, int bit_depth, std::vector<uint8_t>& packed)
{
    packed[0] = 0;
    if (bit_depth == 8) {
        std::copy(row.begin(), row.end(), packed.begin() + 1);
        return;
    }
    for (size_t x = 0; x < row.size(); x += 2) {
        const auto high = static_cast<uint8_t>((row[x] & 0x0F) << 4);
        const auto low = static_cast<uint8_t>(x + 1 < row.size() ? row[x + 1] & 0x0F : 0);
        packed[1 + x / 2] = high | low;
    }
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

}  // namespace

CompressedBand compress_band(const PngFormat& format, std::span<const uint8_t> pixels)
{
    const auto width = static_cast<size_t>(format.width);
    CompressedBand band;
    band.rows = width == 0 ? 0 : static_cast<int>(pixels.size() / width);

    // Pictures of a few flat colour bands: run-length coding at zlib's fastest level packs them
    // nearly as small as its best effort, in a fraction of the time. Raw deflate: the one zlib
    // header of the whole stream is the writer's.
    z_stream stream{};
    if (::deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
        throw std::bad_alloc();
    std::vector<uint8_t> packed(format.row_bytes());
    for (int row = 0; row < band.rows; ++row) {
        pack_row(pixels.subspan(static_cast<size_t>(row) * width, width), format.bit_depth(), packed);
        band.adler = static_cast<uint32_t>(::adler32(band.adler, packed.data(), static_cast<uInt>(packed.size())));
        stream.next_in = packed.data();
        stream.avail_in = static_cast<uInt>(packed.size());
        deflate_into(stream, Z_NO_FLUSH, band.deflated);
    }
    // A full flush ends the band on a byte boundary with nothing referring back into it, so
    // the next band, compressed apart, may follow it directly.
    deflate_into(stream, Z_FULL_FLUSH, band.deflated);
    ::deflateEnd(&stream);
    band.length = static_cast<uint64_t>(band.rows) * packed.size();
    return band;
}

}  // namespace korvane
