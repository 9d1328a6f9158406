/*
 * Reads a PNG row by row through libpng, refusing damaged files with a message. open checks the
 * kind of file, its signature and its last bytes, then fills m_heading; read_row gives the next
 * row, and finish reads what follows the picture. libpng's errors and warnings alike land in
 * fail_reading, which stores the message in m_error and jumps back into the method that made the
 * call; failed then closes everything, so later calls answer that it is not open.
 */
#include "files/png_row_reader.hh"

#include <png.h>
#include <sys/stat.h>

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

// An IEND chunk carries no data, so its bytes are the same in every PNG and can be compared whole.
constexpr std::array<uint8_t, 12> iend_chunk = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// Whether the file's last bytes are the IEND chunk, as a whole PNG's are; it is left at its start.
bool ends_as_a_png(std::FILE* file)
{
    std::array<uint8_t, iend_chunk.size()> tail{};
    // In a file shorter than the chunk the seek itself fails, which counts as not ending as a PNG.
    const bool ends = std::fseek(file, -static_cast<long>(tail.size()), SEEK_END) == 0 &&
                      std::fread(tail.data(), 1, tail.size(), file) == tail.size() && tail == iend_chunk;
    return std::fseek(file, 0, SEEK_SET) == 0 && ends;
}

std::string kind_of_file(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return S_ISSOCK(mode) ? "a socket" : "no file";
}

std::string kind_of_png(int colour_type, int bit_depth, bool interlaced)
{
    // The article follows the word after it: "an interlaced 4-bit", "an 8-bit", "a 16-bit".
    std::string kind = interlaced ? "an interlaced " : bit_depth == 8 ? "an " : "a ";
    kind += std::to_string(bit_depth) + "-bit ";
    switch (colour_type) {
    case PNG_COLOR_TYPE_PALETTE:
        return kind + "indexed PNG";
    case PNG_COLOR_TYPE_RGB:
        return kind + "truecolour PNG";
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return kind + "truecolour PNG with alpha";
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return kind + "grey PNG with alpha";
    default:
        return kind + "grey PNG";
    }
}

}  // namespace

PngRowReader::~PngRowReader()
{
    close();
}

void PngRowReader::close()
{
    // The pointers are cleared after their release, so close can be called again at no harm: open,
    // failed, finish and the destructor all do.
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
    // m_error belongs to the reader and not to libpng, so the message outlives the structs.
    close();
    return "it is damaged: " + m_error;
}

// Every chunk but the ones the rows need comes here, read but not inflated, held only for the call.
int PngRowReader::take_chunk(png_struct_def* png, png_unknown_chunk_t* chunk)
{
    auto& reader = *static_cast<PngRowReader*>(png_get_user_chunk_ptr(png));
    const std::string_view name(reinterpret_cast<const char*>(chunk->name), 4);
    const std::string_view data(reinterpret_cast<const char*>(chunk->data), chunk->size);
    const size_t end_of_key = data.find('\0');
    // The text begins behind the zero that ends the keyword: for the key "Title", the data
    // "Title", a zero and "Dusk" give the note "Dusk". If several chunks match, the last one
    // stays.
    if (reader.m_in_heading && name == "tEXt" && !reader.m_note_key.empty() &&
        end_of_key != std::string_view::npos && data.substr(0, end_of_key) == reader.m_note_key)
        reader.m_heading.note = std::string(data.substr(end_of_key + 1));
    // Bit 0x20 makes an ASCII letter lower case, and a chunk whose name begins with a capital is
    // critical: tEXt returns 1 and is done with.
    const bool critical = (chunk->name[0] & 0x20) == 0;
    return critical ? 0 : 1;  // 0: libpng refuses a critical chunk it does not know
}

std::string PngRowReader::open(const std::string& path, std::string_view note_key)
{
    close();
    m_heading = PngHeading{};
    m_note_key = note_key;
    // Its end is read first, and a pipe could not be read again.
    struct stat entry {};
    if (::stat(path.c_str(), &entry) != 0)
        return std::string("cannot read it: ") + std::strerror(errno);
    if (!S_ISREG(entry.st_mode))
        return "it is " + kind_of_file(entry.st_mode) + ", not a regular file";
    m_file = std::fopen(path.c_str(), "rbe");
    if (m_file == nullptr)
        return std::string("cannot read it: ") + std::strerror(errno);
    std::array<uint8_t, 8> signature{};
    if (std::fread(signature.data(), 1, signature.size(), m_file) != signature.size() ||
        png_sig_cmp(signature.data(), 0, signature.size()) != 0) {
        // Taken before close, which may change errno. A file that is merely too short has no read
        // error and is reported as not a PNG.
        const int error = std::ferror(m_file) ? errno : 0;
        close();
        return error != 0 ? std::string("cannot read it: ") + std::strerror(error) : "it is not a PNG";
    }
    // This also rewinds the file, so libpng reads the signature again itself and need not be told
    // of bytes already taken.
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
    // With 0, libpng raises the errors it could pass over as real ones.
    png_set_benign_errors(m_png, 0);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND goes to take_chunk, which keeps the note
    // alone; libpng would have kept every text chunk, the compressed ones inflated.
    png_set_keep_unknown_chunks(m_png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_read_user_chunk_fn(m_png, this, take_chunk);
    png_init_io(m_png, m_file);
    // png_read_info stops at the first IDAT, so a note behind the picture data is not taken.
    m_in_heading = true;
    png_read_info(m_png, m_info);
    m_in_heading = false;
    m_heading.width = png_get_image_width(m_png, m_info);
    m_heading.height = png_get_image_height(m_png, m_info);
    m_heading.bit_depth = png_get_bit_depth(m_png, m_info);
    const int colour_type = png_get_color_type(m_png, m_info);
    m_heading.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    m_heading.truecolour = colour_type == PNG_COLOR_TYPE_RGB;
    m_heading.interlaced = png_get_interlace_type(m_png, m_info) != PNG_INTERLACE_NONE;
    m_heading.kind = kind_of_png(colour_type, m_heading.bit_depth, m_heading.interlaced);
    // No transformation is asked of libpng, so rows come packed as the file has them, without the
    // filter byte: five 4-bit pixels take 3 bytes.
    m_heading.row_bytes = png_get_rowbytes(m_png, m_info);
    png_colorp colors = nullptr;
    int count = 0;
    if (png_get_PLTE(m_png, m_info, &colors, &count) != 0)
        for (int i = 0; i < count; ++i)
            m_heading.palette.push_back(Rgb{colors[i].red, colors[i].green, colors[i].blue});
    return {};
}

std::string PngRowReader::read_row(std::span<uint8_t> row)
{
    if (m_png == nullptr)
        return "it is not open";
    // png_read_row is not told the buffer's size and would write past the end of a shorter one.
    if (row.size() != m_heading.row_bytes)
        return "a row of " + std::to_string(row.size()) + " bytes was asked of rows of " +
               std::to_string(m_heading.row_bytes);
    // Set anew in each method that calls libpng: a jump to the setjmp of a call that has already
    // returned is undefined.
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
    // libpng stops behind the first IEND, while ends_as_a_png saw only the last bytes: two PNGs
    // joined together pass there and are caught here.
    const bool more = std::fgetc(m_file) != EOF;
    close();
    return more ? "it goes on after its end" : std::string();
}

}  // namespace korvane
