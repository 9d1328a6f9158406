/*
 * Turns the text of the free view's flags into typed values. The readers share one contract: an
 * empty string means the value was stored, anything else is the finished message, and a field is
 * assigned only after every check has passed, so a fault leaves it as it was. Real numbers go
 * through a comma splitter and a strict parser, whole numbers through one digits-only check. A
 * palette is looked up by name first and read from disk only when no built-in one matches.
 */
#include "app/free_options.hh"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "base/palette_file.hh"

namespace korvane {

namespace {

enum class Number { read, malformed, too_small, too_large };

// A number as strtold reads it, the whole text; nan, inf and hex are malformed, and a number
// that extended precision holds only as a subnormal one (or as none) is too small or too large.
Number parse_real(const std::string& text, long double& value)
{
    // The character filter runs first because strtold itself would take leading blanks, "inf",
    // "nan" and hex such as "0x10".
    if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return Number::malformed;
    char* end = nullptr;
    // strtold sets errno only on failure and never clears it, so an old ERANGE would make a plain
    // "0" look too small below.
    errno = 0;
    value = std::strtold(text.c_str(), &end);
    // The filter still lets through text like "1-2"; strtold stops after the "1", so the end
    // pointer falls short of the text's end.
    if (end != text.c_str() + text.size())
        return Number::malformed;
    if (!std::isfinite(value))
        return Number::too_large;
    // "0" and "1e-5000" can both come back as zero, and only ERANGE tells them apart; a nonzero
    // result below the smallest normal number is a subnormal one.
    if ((value == 0 && errno == ERANGE) || (value != 0 && std::fabs(value) < std::numeric_limits<long double>::min()))
        return Number::too_small;
    return Number::read;
}

// What is wrong with a number that is one: empty when nothing is.
std::string number_fault(Number number, const std::string& text)
{
    switch (number) {
    case Number::too_small:
        return text + " is too small: not a normal extended-precision number (those start at 3.4e-4932)";
    case Number::too_large:
        return text + " is too large for extended precision (it ends at 1.19e4932)";
    // Malformed text never gets this far, as parse_reals answers it with the expected shape
    // instead.
    default: return {};
    }
}

// The numbers of a flag's value, `count` of them between commas: an empty string, or the
// message, which names the flag and its value and, for a number out of range, that number.
std::string parse_reals(std::string_view flag, const std::string& text, size_t count, const char* shape,
                        std::vector<long double>& values)
{
    const std::string named = std::string(flag) + " '" + text + "'";
    values.clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // After the last comma, find gives npos and the count becomes huge, which substr cuts at
        // the end of the text. For "1,2" the pieces are "1" and then, from start 2, "2". An empty
        // piece, as in "1,,2" or after a trailing comma, is malformed.
        const std::string piece = text.substr(start, comma - start);
        long double value = 0;
        const Number number = parse_real(piece, value);
        if (number == Number::malformed)
            return named + " is not " + shape;
        if (number != Number::read)
            return named + ": " + number_fault(number, piece);
        values.push_back(value);
        // The count is compared only once all pieces are read, so a number out of range is
        // reported before a wrong number of values.
        if (comma == std::string::npos)
            return values.size() == count ? std::string() : named + " is not " + shape;
        start = comma + 1;
    }
}

bool parse_whole(const std::string& text, uint32_t low, uint32_t high, uint32_t& value)
{
    // The five-character limit keeps stoul from throwing on overflow; leading zeros count towards
    // it, so "000002" is refused.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // The value is written even when it lies outside the range, so callers may use it only when
    // the result is true.
    value = static_cast<uint32_t>(std::stoul(text));
    return value >= low && value <= high;
}

bool parse_side(const std::string& text, uint32_t& side)
{
    return parse_whole(text, 1, largest_free_side, side);
}

}  // namespace

std::string read_window(std::string_view flag, const std::string& value, std::optional<FreeWindow>& window)
{
    std::vector<long double> values;
    if (std::string fault = parse_reals(flag, value, 4, "four finite numbers XMIN,XMAX,YMIN,YMAX", values);
        !fault.empty())
        return fault;
    // Equal bounds are refused too, so the stored window has a width and a height above zero.
    if (!(values[0] < values[1]) || !(values[2] < values[3]))
        return std::string(flag) + " '" + value + "': the window's minimum must lie below its maximum on both axes";
    window = FreeWindow{values[0], values[1], values[2], values[3]};
    return {};
}

std::string read_point(std::string_view flag, const std::string& value, std::optional<PlanePoint>& point)
{
    std::vector<long double> values;
    if (std::string fault = parse_reals(flag, value, 2, "two finite numbers RE,IM", values); !fault.empty())
        return fault;
    point = PlanePoint{values[0], values[1]};
    return {};
}

std::string read_span(std::string_view flag, const std::string& value, std::optional<long double>& span)
{
    std::vector<long double> values;
    if (std::string fault = parse_reals(flag, value, 1, "a finite number above 0", values); !fault.empty())
        return fault;
    // "0" and "-1" are well-formed numbers that parse_reals accepts, so the sign is checked here.
    if (!(values[0] > 0))
        return std::string(flag) + " '" + value + "' is not a finite number above 0";
    span = values[0];
    return {};
}

std::string read_size(std::string_view flag, const std::string& value, std::optional<PixelSize>& size)
{
    const size_t x = value.find('x');
    uint32_t width = 0;
    uint32_t height = 0;
    // The missing "x" must be tested first, since npos + 1 would wrap to 0. "800x600" splits into
    // "800" and "600"; "800x600x2" leaves "600x2", which fails the digits check.
    if (x == std::string::npos || !parse_side(value.substr(0, x), width) || !parse_side(value.substr(x + 1), height))
        return std::string(flag) + " '" + value + "' is not WxH with each side 1..65535";
    size = PixelSize{width, height};
    return {};
}

std::string read_bands(std::string_view flag, const std::string& value, std::optional<uint16_t>& bands)
{
    uint32_t number = 0;
    if (!parse_whole(value, fewest_bands, most_bands, number))
        return std::string(flag) + " '" + value + "' is not a whole number 2..255";
    // Narrowing has to follow the range check: five digits can reach 99999, more than 16 bits
    // hold.
    bands = static_cast<uint16_t>(number);
    return {};
}

std::string read_supersample(std::string_view flag, const std::string& value, std::optional<uint32_t>& factor)
{
    uint32_t number = 0;
    if (!parse_whole(value, 2, most_supersample, number))
        return std::string(flag) + " '" + value + "' is not a whole number 2..4";
    factor = number;
    return {};
}

std::string forgotten_value_fault(std::string_view flag, const std::string& value)
{
    if (!value.starts_with("--"))
        return {};
    return std::string(flag) + " '" + value + "' is a flag, not a file name: give " + std::string(flag) +
           " its file (./" + value + " names a file of that name)";
}

std::string read_palette(std::string_view flag, const std::string& value, std::optional<BandPalette>& palette)
{
    // A built-in name wins over a file of the same name in the current folder.
    if (const BandPalette* built_in = built_in_palette(value)) {
        palette = *built_in;
        return {};
    }
    if (std::string fault = forgotten_value_fault(flag, value); !fault.empty())
        return fault;
    const std::string named = std::string(flag) + " '" + value + "'";
    std::error_code error;
    // With an error code the call does not throw, and a path that does not exist counts as no
    // folder and goes on to the open below. Folders are caught here because on Linux opening one
    // can succeed and only reading it fail.
    if (std::filesystem::is_directory(value, error))
        return named + " is a folder, not a palette file";
    std::ifstream file(value, std::ios::binary);
    if (!file)
        return named + " is no built-in palette (" + built_in_palette_names() +
               ") and no file to read: " + std::strerror(errno);
    std::string text;
    // One byte beyond the limit is asked for, so a file that is too large shows itself without
    // being read whole.
    text.resize(largest_palette_file + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eof and fail but not bad, so only a real read error ends
    // here; gcount then gives the length that was read.
    if (file.bad())
        return named + " cannot be read: " + std::strerror(errno);
    text.resize(static_cast<size_t>(file.gcount()));
    if (text.size() > largest_palette_file)
        return named + " is larger than 64 KiB: not a palette file";
    PaletteText read = read_palette_text(text, value);
    if (!read.error.empty())
        return named + ": " + read.error;
    palette = std::move(read.palette);
    return {};
}

}  // namespace korvane
