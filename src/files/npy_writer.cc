/*
 * Writes a picture's counts as a NumPy array through a ByteOutput. begin sends the header, add
 * passes on whole rows and counts them, and finish checks that count against the height the header
 * promised. Calls must come in that order.
 */
#include "files/npy_writer.hh"

#include <array>

namespace korvane {

namespace {

constexpr std::array<uint8_t, 8> npy_magic = {0x93, 'N', 'U', 'M', 'P', 'Y', 1, 0};  // and version 1.0
constexpr size_t header_length_bytes = 2;
constexpr size_t npy_alignment = 64;
// NumPy leaves the first axis room for this many digits, so that an array can grow in place.
constexpr size_t growth_axis_digits = 21;

}  // namespace

std::vector<uint8_t> npy_header(PixelSize size)
{
    const std::string rows = std::to_string(size.height);
    std::string dictionary = "{'descr': '<u4', 'fortran_order': False, 'shape': (" + rows + ", " +
                             std::to_string(size.width) + "), }";
    // A height of 480 has three digits, so 18 spaces follow.
    dictionary.append(growth_axis_digits - rows.size(), ' ');
    // Padded to the alignment with at least one space, as NumPy pads, then the newline.
    const size_t unpadded = npy_magic.size() + header_length_bytes + dictionary.size() + 1;
    // For 640 by 480, 92 bytes come before padding, so 36 spaces bring the header to 128. An exact
    // multiple gets 64 more.
    dictionary.append(npy_alignment - unpadded % npy_alignment, ' ');
    dictionary.push_back('\n');

    std::vector<uint8_t> header(npy_magic.begin(), npy_magic.end());
    // The length goes low byte first and covers the padding and newline: 118 in that example.
    header.push_back(static_cast<uint8_t>(dictionary.size()));
    header.push_back(static_cast<uint8_t>(dictionary.size() >> 8));
    header.insert(header.end(), dictionary.begin(), dictionary.end());
    return header;
}

std::string NpyWriter::begin()
{
    m_begun = true;
    return m_output.write(npy_header(m_size));
}

std::string NpyWriter::add(std::span<const uint32_t> counts)
{
    if (!m_begun)
        return "the counts' header comes first";
    if (counts.size() % m_size.width != 0)
        return "counts of part of a row";
    const size_t rows = counts.size() / m_size.width;
    // Checked before writing, so a refused piece puts nothing in the output.
    if (m_rows + rows > m_size.height)
        return "more rows of counts than the picture's " + std::to_string(m_size.height);
    m_rows += static_cast<uint32_t>(rows);
    return m_output.write(std::span(reinterpret_cast<const uint8_t*>(counts.data()), counts.size_bytes()));
}

std::string NpyWriter::finish() const
{
    if (!m_begun)
        return "the counts' header comes first";
    if (m_rows != m_size.height)
        return "the counts have " + std::to_string(m_rows) + " of the picture's " + std::to_string(m_size.height) +
               " rows";
    return {};
}

}  // namespace korvane
