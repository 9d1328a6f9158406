/*
 * Keeps compressed pieces of a picture end to end in one unnamed temporary file and gives their
 * rows back unpacked. open has to come before add, which appends a piece and notes its rows,
 * offset and size; read looks a piece up in those notes, inflates it from its own offset and hands
 * its rows to take. Each piece is inflated afresh, so pieces can be read in any order.
 */
#include "files/picture_spool.hh"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/write_all.hh"

namespace korvane {

namespace {

// A packed row as the compressed stream holds it back into one palette index a byte.
void unpack_row(const PngFormat& format, std::span<const uint8_t> packed, std::span<uint8_t> pixels)
{
    const uint8_t* in = packed.data() + 1;  // behind the filter byte
    if (format.bit_depth() == 8) {
        std::copy_n(in, pixels.size(), pixels.begin());
        return;
    }
    // The left pixel sits in the high half: a byte 0x3A gives indices 3 and 10. With an odd width
    // the last byte's low half is padding and is not read.
    for (size_t x = 0; x < pixels.size(); ++x)
        pixels[x] = static_cast<uint8_t>(x % 2 == 0 ? in[x / 2] >> 4 : in[x / 2] & 0x0F);
}

}  // namespace

PictureSpool::~PictureSpool()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string PictureSpool::open(const std::string& folder)
{
    m_folder = folder;
    if (m_folder.empty()) {
        const char* temporary = std::getenv("TMPDIR");
        m_folder = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
    }
    // A file without a name from the start; where the file system cannot, one whose name
    // goes at once.
    m_fd = ::open(m_folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Both errors mean that O_TMPFILE is not to be had here: EOPNOTSUPP comes from the file
    // system, EISDIR from a kernel that does not know the flag. Any other error is reported as it
    // is.
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        std::string name = m_folder + "/.korvane-spool-XXXXXX";
        // mkostemp puts the name it chose in place of the X's, so name is the real one for the
        // unlink; the open descriptor keeps the file alive.
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd >= 0)
            ::unlink(name.c_str());
    }
    if (m_fd < 0)
        return "cannot keep a picture in " + m_folder + ": " + std::strerror(errno);
    return {};
}

std::string PictureSpool::add(const CompressedRows& piece)
{
    if (m_fd < 0)
        return "the spool is not open";
    if (!write_all(m_fd, std::string_view(reinterpret_cast<const char*>(piece.deflated.data()), piece.deflated.size())))
        return "cannot keep a picture in " + m_folder + ": " + std::strerror(errno);
    // Noted only once the bytes are written, from the totals before this piece: pieces of 10 and 6
    // rows in 300 and 200 bytes begin at rows 0 and 10, offsets 0 and 300.
    m_entries.push_back(Entry{m_rows, piece.rows, m_size, piece.deflated.size()});
    m_rows += piece.rows;
    m_size += piece.deflated.size();
    return {};
}

std::string PictureSpool::read(uint32_t first_row, const TakeRow& take) const
{
    // The entries ascend by first_row, as m_rows only grows. With pieces at rows 0 and 10, a
    // search for 5 lands on 10 and is refused below.
    const auto entry = std::lower_bound(m_entries.begin(), m_entries.end(), first_row,
                                        [](const Entry& e, uint32_t row) { return e.first_row < row; });
    if (entry == m_entries.end() || entry->first_row != first_row)
        return "no band of the kept picture begins at row " + std::to_string(first_row);
    const std::string damaged = "cannot read back the picture kept in " + m_folder;

    z_stream stream{};
    if (::inflateInit2(&stream, -15) != Z_OK)
        return damaged + ": out of memory";
    std::array<uint8_t, 65536> input{};
    std::vector<uint8_t> packed(m_format.row_bytes());
    std::vector<uint8_t> pixels(m_format.size.width);
    uint64_t offset = entry->offset;
    uint64_t unread = entry->size;
    bool whole = true;
    for (uint32_t row = 0; row < entry->rows && whole; ++row) {
        stream.next_out = packed.data();
        stream.avail_out = static_cast<uInt>(packed.size());
        while (stream.avail_out > 0 && whole) {
            if (stream.avail_in == 0) {
                const size_t wanted = static_cast<size_t>(std::min<uint64_t>(unread, input.size()));
                // pread takes its own offset and leaves the descriptor's position alone, so
                // readers on several threads do not disturb one another. Nothing left to read
                // counts as 0 bytes: the piece ran out before its rows did.
                const ssize_t got = wanted == 0 ? 0 : ::pread(m_fd, input.data(), wanted, static_cast<off_t>(offset));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0) {
                    whole = false;
                    break;
                }
                offset += static_cast<uint64_t>(got);
                unread -= static_cast<uint64_t>(got);
                stream.next_in = input.data();
                stream.avail_in = static_cast<uInt>(got);
            }
            const int status = ::inflate(&stream, Z_SYNC_FLUSH);
            // Z_BUF_ERROR with no input left only asks for more, which the next turn reads. Any
            // other status, Z_STREAM_END included, ends the reading as damage.
            whole = status == Z_OK || (status == Z_BUF_ERROR && stream.avail_in == 0);
        }
        // Rows before the damage have already gone to take when the error is returned.
        if (whole) {
            unpack_row(m_format, packed, pixels);
            take(row, pixels);
        }
    }
    ::inflateEnd(&stream);
    return whole ? std::string() : damaged;
}

}  // namespace korvane
