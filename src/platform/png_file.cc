/*
 * Turns a palette picture into PNG bytes in memory with libpng, and puts bytes on disk through a
 * temporary file renamed onto its target. The two halves share no state: the encoder returns a
 * vector, empty when libpng fails, and commit writes whatever vector it is given. A successful
 * open must come before commit, which relies on the descriptor and the two names stored there.
 */
#include "platform/png_file.hh"

#include "platform/write_all.hh"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvane {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

// An error handler must not return to libpng, so it jumps to the setjmp in the encoder; the
// message is dropped.
[[noreturn]] void fail_encoding(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

std::string folder_of(const std::string& path)
{
    // "out/a.png" gives "out", "/a.png" gives "/", and a bare "a.png" gives ".".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::vector<uint8_t> encode_indexed_png(const IndexedImage& image)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail_encoding, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }

    png_set_write_fn(png, &out, append_bytes, no_flush);
    // Pictures of a few flat colour bands: run-length coding at zlib's fastest level packs them
    // nearly as small as its best effort, in a fraction of the time. Palette rows need no filter.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, 3);  // Z_RLE
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colors[256];
    const size_t palette_size = std::min<size_t>(image.palette.size(), 256);
    for (size_t i = 0; i < palette_size; ++i)
        colors[i] = png_color{image.palette[i].red, image.palette[i].green, image.palette[i].blue};
    png_set_PLTE(png, info, colors, static_cast<int>(palette_size));
    png_write_info(png, info);
    // Rows lie exactly width bytes apart, so pixels must hold width * height bytes.
    for (int row = 0; row < image.height; ++row)
        png_write_row(png, image.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(image.width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

PendingFile::~PendingFile()
{
    discard();
}

void PendingFile::discard()
{
    // A negative descriptor means nothing is pending, so after a commit the destructor leaves the
    // finished file alone.
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_temporary.c_str());
    m_fd = -1;
}

std::string PendingFile::open(const std::string& path)
{
    discard();
    if (path.empty() || path.back() == '/')
        return "not a file name: '" + path + "'";
    struct stat target;
    // A target that does not exist yet passes; a directory or a device is refused here, before
    // anything is created.
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return "not a regular file: " + path;

    m_path = path;
    // In the target's own folder, because rename cannot move a file across file systems.
    m_temporary = folder_of(path) + "/.korvane-XXXXXX";
    // mkstemp replaces the X's in place, so m_temporary then holds the real name.
    m_fd = ::mkstemp(m_temporary.data());
    if (m_fd < 0)
        return "cannot write " + path + ": " + std::strerror(errno);
    return {};
}

std::string PendingFile::commit(const std::vector<uint8_t>& bytes)
{
    // mkstemp makes the file 0600; the finished picture gets what any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a umask of 022 the mode becomes 0644.
    bool ok = ::fchmod(m_fd, 0666 & ~mask) == 0 && write_all(m_fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    int error = errno;
    // Closing can report a write that failed late; an earlier error is kept over this one.
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    m_fd = -1;
    if (ok && ::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(m_temporary.c_str());
        return "cannot write " + m_path + ": " + std::strerror(error);
    }
    return {};
}

}  // namespace korvane
