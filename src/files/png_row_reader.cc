/*
 * Checks a file's first 8 and last 12 bytes, then has libpng read the header into m_heading and
 * unpack the picture one row at a time. The order is open, read_row row by row, then finish.
 * Errors and warnings from libpng reach fail_reading, which keeps the message in m_error and jumps
 * to the setjmp of the method then running; that method closes everything and returns the message.
 * Each method that reads through libpng sets its own jump point first, because one set by an
 * earlier call is dead once that call has returned.
 */
#include "files/png_row_reader.hh"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace korvane {

namespace {

// Also called for warnings: it never returns.
[[noreturn]] void fail_reading(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

// IEND carries no data, so its twelve bytes, CRC included, are the same in every PNG and can be
// compared whole.
constexpr std::array<uint8_t, 12> iend_chunk = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// Whether the file's last bytes are the IEND chunk, as a whole PNG's are; it is left at its start.
bool ends_as_a_png(std::FILE* file)
{
    std::array<uint8_t, iend_chunk.size()> tail{};
    // A file shorter than twelve bytes fails at the seek and so counts as not ending as a PNG.
    const bool ends = std::fseek(file, -static_cast<long>(tail.size()), SEEK_END) == 0 &&
                      std::fread(tail.data(), 1, tail.size(), file) == tail.size() && tail == iend_chunk;
    // The seek stands before ends, so the file is rewound even when the tail did not match.
    return std::fseek(file, 0, SEEK_SET) == 0 && ends;
}

}  // namespace

PngRowReader::~PngRowReader()
{
    close();
}

// Works in any state and may be called again, since each pointer is cleared once its object is
// released. The file goes last, after the libpng structs that read from it.
void PngRowReader::close()
{
    if (m_png != nullptr)
        png_destroy_read_struct(&m_png, &m_info, nullptr);
    m_png = nullptr;
    m_info = nullptr;
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
}

std::string PngRowReader::failed()
{
    close();
    return "it is damaged: " + m_error;
}

std::string PngRowReader::open(const std::string& path)
{
    close();
    // Palette and notes are appended to below, so those of a file opened before must go first.
    m_heading = PngHeading{};
    m_file = std::fopen(path.c_str(), "rbe");
    if (m_file == nullptr)
        return std::string("cannot read it: ") + std::strerror(errno);
    std::array<uint8_t, 8> signature{};
    if (std::fread(signature.data(), 1, signature.size(), m_file) != signature.size() ||
        png_sig_cmp(signature.data(), 0, signature.size()) != 0) {
        // errno is kept before close(), whose fclose may change it. A file that is merely too
        // short sets no read error and is reported as not a PNG.
        const int error = std::ferror(m_file) ? errno : 0;
        close();
        return error != 0 ? std::string("cannot read it: ") + std::strerror(error) : "it is not a PNG";
    }
    if (!ends_as_a_png(m_file)) {
        close();
        return "it is cut short: it does not end as a PNG ends";
    }
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_error, fail_reading, fail_reading);
    m_info = m_png != nullptr ? png_create_info_struct(m_png) : nullptr;
    if (m_info == nullptr) {
        m_error = "out of memory";
        return failed();
    }
    if (setjmp(png_jmpbuf(m_png)))
        return failed();
    png_set_benign_errors(m_png, 0);
    // The file was left at its first byte, so libpng reads the signature again itself and need not
    // be told of skipped bytes.
    png_init_io(m_png, m_file);
    png_read_info(m_png, m_info);
    m_heading.width = png_get_image_width(m_png, m_info);
    m_heading.height = png_get_image_height(m_png, m_info);
    m_heading.bit_depth = png_get_bit_depth(m_png, m_info);
    m_heading.indexed = png_get_color_type(m_png, m_info) == PNG_COLOR_TYPE_PALETTE;
    m_heading.interlaced = png_get_interlace_type(m_png, m_info) != PNG_INTERLACE_NONE;
    // No transformation is asked for, so this is the packed size: 10 pixels of 4 bits make 5
    // bytes.
    m_heading.row_bytes = png_get_rowbytes(m_png, m_info);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(m_png, m_info, &colors, &count) != 0)
        for (int i = 0; i < count; ++i)
            m_heading.palette.push_back(Rgb{colors[i].red, colors[i].green, colors[i].blue});
    png_textp texts = nullptr;
    const int notes = png_get_text(m_png, m_info, &texts, nullptr);
    for (int i = 0; i < notes; ++i)
        m_heading.notes.push_back(PngText{texts[i].key, std::string(texts[i].text, texts[i].text_length)});
    return {};
}

std::string PngRowReader::read_row(std::span<uint8_t> row)
{
    if (m_png == nullptr)
        return "it is not open";
    // libpng is given only a pointer and writes a full row, so a shorter span would be overrun.
    // This refusal leaves the file open.
    if (row.size() != m_heading.row_bytes)
        return "a row of " + std::to_string(row.size()) + " bytes was asked of rows of " +
               std::to_string(m_heading.row_bytes);
    if (setjmp(png_jmpbuf(m_png)))
        return failed();
    png_read_row(m_png, row.data(), nullptr);
    return {};
}

std::string PngRowReader::finish()
{
    if (m_png == nullptr)
        return "it is not open";
    if (setjmp(png_jmpbuf(m_png)))
        return failed();
    png_read_end(m_png, nullptr);  // the zlib stream's end and adler32, the chunks after it, IEND
    // libpng stops right behind IEND's CRC, so one more readable byte means trailing data. It must
    // be asked for before close() takes the file away.
    const bool more = std::fgetc(m_file) != EOF;
    close();
    return more ? "it goes on after its end" : std::string();
}

}  // namespace korvane
