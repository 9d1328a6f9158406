/*
 * Keeps a picture's compressed bands in a nameless temporary file and gives them back as palette
 * indices. After open, add appends each band's bytes and notes its first row, row count, offset
 * and size; read finds a band by its first row, inflates it and unpacks its pixels. The file lasts
 * as long as its descriptor, which the destructor closes.
 */
#include "files/band_spool.hh"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/write_all.hh"

namespace korvane {

namespace {

bool read_all(int fd, uint64_t offset, std::span<uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // End of file counts as failure too, since the caller asks for an exact number of bytes.
        if (got <= 0)
            return false;
        bytes = bytes.subspan(static_cast<size_t>(got));
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// The rows as the compressed stream holds them back into one palette index a byte.
void unpack_rows(const PngFormat& format, std::span<const uint8_t> packed, std::vector<uint8_t>& pixels)
{
    const auto width = static_cast<size_t>(format.width);
    const size_t row_bytes = format.row_bytes();
    const size_t rows = packed.size() / row_bytes;
    pixels.resize(rows * width);
    // The filter byte is skipped, not undone, as palette rows are stored unfiltered. At four bits
    // the left pixel is the high half: 0xAB gives 10, then 11. With an odd width the last low half
    // is never read.
    for (size_t row = 0; row < rows; ++row) {
        const uint8_t* in = packed.data() + row * row_bytes + 1;  // behind the filter byte
        uint8_t* out = pixels.data() + row * width;
        if (format.bit_depth() == 8)
            std::copy_n(in, width, out);
        else
            for (size_t x = 0; x < width; ++x)
                out[x] = static_cast<uint8_t>(x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F);
    }
}

}  // namespace

BandSpool::~BandSpool()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string BandSpool::open(const std::string& folder)
{
    m_folder = folder;
    if (m_folder.empty()) {
        const char* temporary = std::getenv("TMPDIR");
        m_folder = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
    }
    // A file without a name from the start; where the file system cannot, one whose name
    // goes at once.
    m_fd = ::open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        std::string name = m_folder + "/.korvane-spool-XXXXXX";
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        // The open descriptor keeps the file's contents reachable after its name is gone.
        if (m_fd >= 0)
            ::unlink(name.c_str());
    }
    if (m_fd < 0)
        return "cannot keep a picture in " + m_folder + ": " + std::strerror(errno);
    return {};
}

std::string BandSpool::add(const CompressedBand& band)
{
    if (m_fd < 0)
        return "the spool is not open";
    if (!write_all(m_fd, std::string_view(reinterpret_cast<const char*>(band.deflated.data()), band.deflated.size())))
        return "cannot keep a picture in " + m_folder + ": " + std::strerror(errno);
    // Noted only once the bytes are written, with the totals from before this band: after one of
    // 64 rows, the next begins at row 64. Entries thus stay sorted by first row, as read's binary
    // search needs.
    m_entries.push_back(Entry{m_rows, static_cast<uint32_t>(band.rows), m_size, band.deflated.size()});
    m_rows += static_cast<uint32_t>(band.rows);
    m_size += band.deflated.size();
    return {};
}

std::string BandSpool::read(uint32_t first_row, std::vector<uint8_t>& pixels) const
{
    const auto entry = std::lower_bound(m_entries.begin(), m_entries.end(), first_row,
                                        [](const Entry& e, uint32_t row) { return e.first_row < row; });
    // Only a band's exact first row will do: with bands at 0 and 64, row 10 lands on the second
    // and is refused.
    if (entry == m_entries.end() || entry->first_row != first_row)
        return "no band of the kept picture begins at row " + std::to_string(first_row);

    std::vector<uint8_t> deflated(entry->size);
    if (!read_all(m_fd, entry->offset, deflated))
        return "cannot read back the picture kept in " + m_folder;
    std::vector<uint8_t> packed(size_t{entry->rows} * m_format.row_bytes());
    z_stream stream{};
    // Negative window bits mean raw deflate, with no zlib header or checksum to expect.
    if (::inflateInit2(&stream, -15) != Z_OK)
        return "cannot read back the picture kept in " + m_folder + ": out of memory";
    stream.next_in = deflated.data();
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    const int status = ::inflate(&stream, Z_SYNC_FLUSH);
    // A band need not hold deflate's final block, so Z_OK is as good as Z_STREAM_END; a completely
    // filled output shows that all rows came.
    const bool whole = (status == Z_OK || status == Z_STREAM_END) && stream.avail_out == 0;
    ::inflateEnd(&stream);
    if (!whole)
        return "the picture kept in " + m_folder + " is damaged";
    unpack_rows(m_format, packed, pixels);
    return {};
}

}  // namespace korvane
