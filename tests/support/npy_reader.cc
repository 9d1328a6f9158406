/*
 * Checks a byte buffer against one narrow NumPy layout and decodes its numbers. The checks run
 * from the front of the buffer to its end, and the first to fail ends the read with its message.
 * Reading from a path loads the whole file, then takes the same route.
 */
#include "support/npy_reader.hh"

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

namespace korvane::testing {

ReadNpy read_npy(std::span<const uint8_t> bytes)
{
    ReadNpy read;
    // Returns a copy of what was read so far, so a failed result can still carry header_bytes or
    // the shape.
    const auto fail = [&](const std::string& error) {
        read.error = error;
        return read;
    };
    static constexpr uint8_t magic[] = {0x93, 'N', 'U', 'M', 'P', 'Y', 1, 0};
    // The size is tested first, which keeps memcmp and the two length bytes within the buffer.
    if (bytes.size() < sizeof magic + 2 || std::memcmp(bytes.data(), magic, sizeof magic) != 0)
        return fail("not a NumPy array of format 1.0");
    // Low byte first: 0x76, 0x00 gives 118, and 10 + 118 makes a header of 128 bytes.
    const size_t length = bytes[8] | size_t{bytes[9]} << 8;
    read.header_bytes = sizeof magic + 2 + length;
    if (bytes.size() < read.header_bytes)
        return fail("the header ends early");
    if (read.header_bytes % 64 != 0)
        return fail("the header is " + std::to_string(read.header_bytes) + " bytes, not a multiple of 64");
    const std::string text(bytes.begin() + sizeof magic + 2,
                           bytes.begin() + static_cast<std::ptrdiff_t>(read.header_bytes));
    static const std::regex header(
        R"(\{'descr': '<u4', 'fortran_order': False, 'shape': \(([0-9]+), ([0-9]+)\), \} *\n)");
    std::smatch match;
    if (!std::regex_match(text, match, header))
        return fail("not an array of uint32 rows and columns: " + text);
    read.rows = static_cast<uint32_t>(std::stoul(match[1]));
    read.columns = static_cast<uint32_t>(std::stoul(match[2]));
    // Cannot wrap below zero, as the header was found to fit.
    const size_t data = bytes.size() - read.header_bytes;
    if (data != size_t{read.rows} * read.columns * 4)
        return fail("the data is " + std::to_string(data) + " bytes, not " + std::to_string(read.rows) + " x " +
                    std::to_string(read.columns) + " numbers");
    read.values.resize(size_t{read.rows} * read.columns);
    for (size_t i = 0; i < read.values.size(); ++i) {
        const uint8_t* at = bytes.data() + read.header_bytes + 4 * i;
        // Shifts build the number alike on hosts of either byte order.
        read.values[i] = at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
    }
    return read;
}

ReadNpy read_npy_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ReadNpy read;
        read.error = "cannot read " + path;
        return read;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    return read_npy(bytes);
}

}  // namespace korvane::testing
