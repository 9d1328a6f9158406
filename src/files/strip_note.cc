/*
 * Turns a strip's place in its picture into a text note and back. strip_note digests the lines
 * that picture_lines gives and puts the digest and the rows in front of them. read_strip_note
 * walks the same lines with one cursor and checks the digest before it parses what the digest
 * covers, so the order and prefixes of the lines must match on both sides. When it fails, the
 * strip passed in may already be partly overwritten.
 */
#include "files/strip_note.hh"

#include <zlib.h>

#include <array>
#include <charconv>
#include <cstdio>

namespace korvane {

namespace {

std::string hex_digest(std::string_view bytes)
{
    const auto crc = ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    // Eight digits and the terminating zero; the zero padding gives every digest the same length.
    std::array<char, 9> hex{};
    std::snprintf(hex.data(), hex.size(), "%08lx", static_cast<unsigned long>(crc));
    return hex.data();
}

// What the strips of one picture share: everything but their rows.
std::string picture_lines(const PictureStrip& strip, std::span<const Rgb> palette)
{
    const std::string supersample =
        strip.supersample != 1 ? "supersample " + std::to_string(strip.supersample) + "\n" : std::string();
    return "size " + std::to_string(strip.width) + "x" + std::to_string(strip.height) + "\n" + "palette " +
           palette_record(palette) + "\n" + supersample + strip.view;
}

// The line that begins at, without its newline; at moves past it. False at the end.
bool next_line(std::string_view text, size_t& at, std::string_view& line)
{
    // Text after the last newline is no line: the result is false, and at and line stay as they
    // were.
    const size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
        return false;
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

// "FIRST<between>SECOND" exactly, both whole numbers.
bool read_pair(std::string_view text, char between, uint32_t& first, uint32_t& second)
{
    const size_t split = text.find(between);
    if (split == std::string_view::npos)
        return false;
    const auto number = [](std::string_view digits, uint32_t& value) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars stops at the first character that is no digit, so the end is compared too:
        // "12x" is refused, as are an empty half and a number too large for 32 bits.
        return !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
    };
    return number(text.substr(0, split), first) && number(text.substr(split + 1), second);
}

}  // namespace

std::string palette_record(std::span<const Rgb> palette)
{
    std::string colours;
    for (const Rgb& colour : palette)
        colours += {static_cast<char>(colour.red), static_cast<char>(colour.green), static_cast<char>(colour.blue)};
    return std::to_string(palette.size()) + " " + hex_digest(colours);
}

std::string strip_note(const PictureStrip& strip, std::span<const Rgb> palette)
{
    // The rows stay out of the digest, so that the strips of one picture share the same first
    // line.
    const std::string picture = picture_lines(strip, palette);
    return "picture " + hex_digest(picture) + "\n" + "rows " + std::to_string(strip.first_row) + ":" +
           std::to_string(strip.end_row) + "\n" + picture;
}

std::string read_strip_note(std::string_view note, PictureStrip& strip, std::string& palette)
{
    constexpr const char* damaged = "its band note is damaged";
    size_t at = 0;
    std::string_view digest;
    std::string_view rows;
    if (!next_line(note, at, digest) || !next_line(note, at, rows) || !digest.starts_with("picture ") ||
        !rows.starts_with("rows ") || !read_pair(rows.substr(5), ':', strip.first_row, strip.end_row))
        return damaged;
    const std::string_view picture = note.substr(at);
    if (digest.substr(8) != hex_digest(picture))
        return damaged;

    std::string_view size;
    std::string_view colours;
    if (!next_line(note, at, size) || !size.starts_with("size ") ||
        !read_pair(size.substr(5), 'x', strip.width, strip.height) || !next_line(note, at, colours) ||
        !colours.starts_with("palette "))
        return damaged;
    palette = colours.substr(8);
    strip.supersample = 1;
    std::string_view line;
    // Looks ahead with next, and at follows only when this is the supersample line; otherwise the
    // line is the view's first and stays in it. A view must therefore not begin with "supersample
    // " itself.
    if (size_t next = at; next_line(note, next, line) && line.starts_with("supersample ")) {
        const std::string_view factor = line.substr(12);
        const auto [end, error] = std::from_chars(factor.data(), factor.data() + factor.size(), strip.supersample);
        if (error != std::errc() || end != factor.data() + factor.size() || strip.supersample < 2)
            return damaged;
        at = next;
    }
    strip.view = note.substr(at);
    // A height of 0 needs no test of its own, as end_row must be above first_row and no more than
    // height: of 200 rows, 100:200 passes and 200:200 does not.
    if (strip.width == 0 || strip.first_row >= strip.end_row || strip.end_row > strip.height)
        return "its band note gives rows " + std::to_string(strip.first_row) + ":" + std::to_string(strip.end_row) +
               " of a picture of " + std::to_string(strip.width) + "x" + std::to_string(strip.height);
    return {};
}

}  // namespace korvane
