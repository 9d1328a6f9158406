/*
 * Names the key pictures' files, writes the note that ties each to its movie, and decides whether
 * a file found in a key's place can be used. find_key builds the expected note with key_note and
 * compares it whole with the stored one, then checks the format and reads every row. A mismatch of
 * notes gives foreign, while a file that cannot be read or is stored differently gives damaged.
 */
#include "movie/key_folder.hh"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "base/console_sink.hh"
#include "files/png_format.hh"
#include "files/png_row_reader.hh"
#include "files/strip_note.hh"

namespace korvane {

namespace {

std::string decimal(long double value)
{
    return format_text("%.21Lg", value);  // enough digits to give the same number back
}

std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        // Without a further newline find gives npos, which min turns into the text's end; a
        // closing newline adds no empty line, so "a\nb\n" gives two.
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The name of the first line past the digest and the rows in which two notes differ.
std::string first_difference(std::string_view ours, std::string_view theirs)
{
    const std::vector<std::string_view> mine = lines_of(ours);
    const std::vector<std::string_view> others = lines_of(theirs);
    for (size_t line = 2; line < mine.size(); ++line)
        if (line >= others.size() || mine[line] != others[line])
            return std::string(mine[line].substr(0, mine[line].find(' ')));
    // Reached when the notes differ only in their first two lines, or when theirs merely has more
    // lines than ours.
    return "note";
}

KeyFound damaged(std::string why)
{
    return KeyFound{KeyState::damaged, std::move(why)};
}

// A row as PNG stores it, one index a byte.
void unpack(std::span<const uint8_t> stored, int bit_depth, std::span<uint8_t> pixels)
{
    if (bit_depth == 8) {
        std::copy_n(stored.begin(), pixels.size(), pixels.begin());
        return;
    }
    // Two pixels a byte, the left one in the high half: 0x3A gives 3, then 10. With an odd width
    // the last low half is left unread.
    for (size_t x = 0; x < pixels.size(); ++x)
        pixels[x] = x % 2 == 0 ? stored[x / 2] >> 4 : stored[x / 2] & 0x0F;
}

}  // namespace

std::string key_path(const std::string& folder, uint32_t index)
{
    return folder + format_text("/key-%04u.png", index);
}

PngText key_note(const MovieKeys& keys, const KeyPicture& key)
{
    const ZoomRequest& zoom = keys.zoom;
    // A max_iter_to of 0 means the limit does not change, so the note gives max_iter for both
    // ends.
    const uint32_t last_limit = zoom.max_iter_to != 0 ? zoom.max_iter_to : zoom.max_iter;
    // find_key compares this text exactly, so a change to its wording, order or number format
    // makes every key already in a folder foreign.
    const std::string lines = "movie from " + decimal(zoom.span_from) + " to " + decimal(zoom.span) + " limit " +
                              std::to_string(zoom.max_iter) + " to " + std::to_string(last_limit) + "\n" + "key " +
                              std::to_string(key.index) + "\n" + "center " + keys.center + "\n" + "span " +
                              decimal(key.span) + "\n" + "limit " + std::to_string(key.max_iter) + "\n" + keys.view;
    const auto width = keys.size.width;
    const auto height = keys.size.height;
    return PngText{std::string(strip_note_key), strip_note(PictureStrip{width, height, 0, height, lines}, keys.palette)};
}

KeyFound find_key(const MovieKeys& keys, const KeyPicture& key, KeyImage* image)
{
    const std::string path = key_path(keys.folder, key.index);
    std::error_code error;
    // Only a certain absence counts as missing; when the check itself fails, the open below is
    // left to say why.
    if (!std::filesystem::exists(path, error) && !error)
        return {};
    PngRowReader reader;
    if (std::string why = reader.open(path, strip_note_key); !why.empty())
        return damaged(why);
    const PngHeading& heading = reader.heading();
    if (!heading.note)
        return damaged("it has no note of the movie it belongs to");
    PictureStrip strip;
    std::string palette;
    if (std::string why = read_strip_note(*heading.note, strip, palette); !why.empty())
        return damaged(why);
    // Compared before the format is, so that another movie's picture of a different size or
    // palette is told as foreign and not as damaged.
    if (const std::string ours = key_note(keys, key).text; *heading.note != ours)
        return KeyFound{KeyState::foreign, first_difference(ours, *heading.note)};

    const PngFormat format{keys.size.width, keys.size.height, keys.palette, std::nullopt};
    // The frames take their colours from the file: they must be the ones the note names.
    if (!heading.indexed || heading.interlaced || heading.bit_depth != format.bit_depth() ||
        heading.width != keys.size.width ||
        heading.height != keys.size.height || heading.palette != keys.palette)
        return damaged("it is not stored as a key picture is");
    const auto width = static_cast<size_t>(keys.size.width);
    // Filled before the rows are read, so a file found damaged further on leaves the image partly
    // written; its pixels count only when the state is whole.
    if (image != nullptr) {
        *image = KeyImage{keys.size, std::vector<uint8_t>(width * keys.size.height), heading.palette};
    }
    std::vector<uint8_t> row(heading.row_bytes);
    for (uint32_t y = 0; y < heading.height; ++y) {
        if (std::string why = reader.read_row(row); !why.empty())
            return damaged(why);
        if (image != nullptr)
            unpack(row, heading.bit_depth, std::span(image->pixels).subspan(y * width, width));
    }
    // Rows that all read well are not enough: the key is whole only once the reader has also
    // accepted the end of the file.
    if (std::string why = reader.finish(); !why.empty())
        return damaged(why);
    return KeyFound{KeyState::whole, {}};
}

std::string keys_folder_beside(const std::string& movie)
{
    const std::filesystem::path path(movie);
    return (path.parent_path() / path.stem()).string() + ".keys";
}

std::string make_folder(const std::string& folder)
{
    std::error_code error;
    // Makes one level only, so the parent must exist; a folder already there sets no error.
    std::filesystem::create_directory(folder, error);
    if (error)
        return "cannot make the folder " + folder + ": " + error.message();
    return {};
}

}  // namespace korvane
