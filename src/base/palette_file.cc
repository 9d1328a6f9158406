/*
 * Parses a palette text line by line and stops at the first line that breaks the format.
 * read_palette_text cuts the text at newlines and hands each line to line_fault together with the
 * palette so far. line_fault both checks the line and stores what it holds, so the order of lines
 * matters: earlier ones decide whether a position or a "steps" line is still accepted. After an
 * error the palette holds just what came before the faulty line.
 */
#include "base/palette_file.hh"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/console_sink.hh"

namespace korvane {

namespace {

bool is_blank(char letter)
{
    return letter == ' ' || letter == '\t';
}

// The words are views into line and must not outlive its text. Runs of blanks give no empty words,
// which is why line_fault may read words[0][0] unchecked.
std::vector<std::string_view> words_of(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t start = 0;
    while (start < line.size()) {
        if (is_blank(line[start])) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < line.size() && !is_blank(line[end]))
            ++end;
        words.push_back(line.substr(start, end - start));
        start = end;
    }
    return words;
}

// Digits with at most one point, from 0 up to 1.
bool parse_position(std::string_view word, double& at)
{
    // strtod alone would also take signs, exponents, hex and "inf", so the letters are tested
    // first. ".5" and "0." pass; "1e-1" and "-0" do not.
    if (word.empty() || word.find_first_not_of("0123456789.") != std::string_view::npos ||
        std::ranges::count(word, '.') > 1 || word == ".")
        return false;
    // strtod needs a terminating null, which a view into the middle of a line lacks.
    const std::string text(word);
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    at = std::strtod(text.c_str(), nullptr);
    return errno == 0 && at >= 0 && at < 1;
}

int hex_digit(char letter)
{
    if (letter >= '0' && letter <= '9')
        return letter - '0';
    if (letter >= 'a' && letter <= 'f')
        return letter - 'a' + 10;
    if (letter >= 'A' && letter <= 'F')
        return letter - 'A' + 10;
    return -1;
}

bool parse_color(std::string_view word, Rgb& color)
{
    if (word.size() != 7 || word[0] != '#')
        return false;
    std::array<uint8_t, 3> channels{};
    for (size_t i = 0; i < channels.size(); ++i) {
        // Channel i has its digits at 1 + 2i and 2 + 2i: in "#0a1b2c" green is '1' and 'b', 27.
        const int high = hex_digit(word[1 + 2 * i]);
        const int low = hex_digit(word[2 + 2 * i]);
        if (high < 0 || low < 0)
            return false;
        channels[i] = static_cast<uint8_t>(high * 16 + low);
    }
    color = Rgb{channels[0], channels[1], channels[2]};
    return true;
}

// What is wrong with one line, given the stops before it; empty when nothing is.
std::string line_fault(std::string_view line, BandPalette& palette)
{
    // Where char is signed, bytes from 128 up are negative and pass, so UTF-8 comments are
    // accepted.
    if (std::ranges::any_of(line, [](char letter) { return (letter >= 0 && letter < ' ' && letter != '\t') || letter == 127; }))
        return "not a line of text";
    const std::vector<std::string_view> words = words_of(line);
    // Only the first word is tested for #, so a remark after a stop makes too many words and is
    // refused.
    if (words.empty() || words[0][0] == '#')
        return {};
    if (words.size() == 1 && words[0] == "steps") {
        // blended starts true and is cleared only below, so false means an earlier "steps" line.
        if (!palette.blended)
            return "steps given twice";
        if (!palette.stops.empty())
            return "steps comes before the first stop";
        palette.blended = false;
        return {};
    }
    if (words.size() != 2)
        return "a stop is POSITION #RRGGBB, or the line says steps";
    ColorStop stop;
    if (!parse_position(words[0], stop.at))
        return "position '" + std::string(words[0]) + "' is not a number from 0 up to 1";
    if (!parse_color(words[1], stop.color))
        return "colour '" + std::string(words[1]) + "' is not #RRGGBB";
    // Strictly rising positions are what the binary search in band_colors relies on, and they keep
    // its blending length above zero.
    if (!palette.stops.empty() && stop.at <= palette.stops.back().at)
        return "position " + std::string(words[0]) + " does not come after the stop before it";
    if (palette.stops.size() == most_palette_stops)
        return format_text("more than %zu stops", most_palette_stops);
    palette.stops.push_back(stop);
    return {};
}

}  // namespace

PaletteText read_palette_text(std::string_view text, std::string name)
{
    PaletteText read;
    read.palette.name = std::move(name);
    size_t number = 0;
    for (size_t start = 0; start < text.size(); ++number) {
        // Without a further newline find gives npos, and min turns that into the end of the text.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (std::string error = line_fault(line, read.palette); !error.empty()) {
            read.error = format_text("line %zu: %s", number + 1, error.c_str());
            return read;
        }
        start = end + 1;
    }
    if (read.palette.stops.empty())
        read.error = "no colour stops";
    return read;
}

}  // namespace korvane
