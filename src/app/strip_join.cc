#include "app/strip_join.hh"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/free_options.hh"
#include "app/supersampler.hh"
#include "files/compressed_rows.hh"
#include "files/pending_file.hh"
#include "files/png_row_reader.hh"
#include "files/png_writer.hh"
#include "files/strip_note.hh"
#include "plots/free_view.hh"
#include "strategies/free_render.hh"

namespace korvane {

namespace {

struct Part {
    std::string path;
    PictureStrip strip;
    std::vector<Rgb> palette;  // an indexed strip's; a truecolour one has none
    std::string noted_palette;  // what its note records of the palette
};

std::string rows_of(const Part& part)
{
    return "rows " + std::to_string(part.strip.first_row) + ":" + std::to_string(part.strip.end_row);
}

// The PNG a picture of this part's is written as, or its strips.
PngFormat format_of(const Part& part)
{
    PngFormat format{{part.strip.width, part.strip.height}, part.palette, std::nullopt};
    format.truecolour = part.strip.supersample > 1;
    return format;
}

// Opens a part and reads its strip from its note: an empty string, or why it is refused.
std::string open_part(PngRowReader& reader, Part& part)
{
    if (std::string error = reader.open(part.path, strip_note_key); !error.empty())
        return error;
    const PngHeading& heading = reader.heading();
    const bool as_strips_are = !heading.interlaced && ((heading.indexed && heading.bit_depth >= 4) ||
                                                      (heading.truecolour && heading.bit_depth == 8));
    if (!as_strips_are)
        return "it is " + heading.kind + ", not a band: --rows makes them indexed, or 8-bit truecolour supersampled";
    if (!heading.note)
        return "it is not a band made with --rows: it has no note of its rows";
    if (std::string error = read_strip_note(*heading.note, part.strip, part.noted_palette); !error.empty())
        return error;
    part.palette = heading.palette;
    if (heading.indexed && part.noted_palette != palette_record(part.palette))
        return "its palette is not the one its band note records";
    const PictureStrip& strip = part.strip;
    const uint64_t factor = strip.supersample;
    if (factor > most_supersample || strip.width * factor > largest_free_side ||
        strip.height * factor > largest_free_side)
        return "its band note gives a picture that korvane-render does not make: " + std::to_string(strip.width) + "x" +
               std::to_string(strip.height) + " supersampled " + std::to_string(strip.supersample) + " times";
    // Its rows go into the joined picture as they are stored, so they must be stored as the
    // whole picture's would be.
    const PngFormat format = format_of(part);
    if (heading.truecolour != format.truecolour || heading.bit_depth != format.bit_depth())
        return "it is " + heading.kind + ", and korvane-render stores a band of its note's picture as " +
               (format.truecolour ? std::string("an 8-bit truecolour") : "a " + std::to_string(format.bit_depth()) +
                                                                       "-bit indexed") +
               " PNG";
    if (heading.width != strip.width || heading.height != strip.end_row - strip.first_row)
        return "it is " + std::to_string(heading.width) + "x" + std::to_string(heading.height) +
               " pixels, not the " + rows_of(part) + " of a picture " + std::to_string(strip.width) +
               " wide that its note gives";
    return {};
}

bool same_colours(std::span<const Rgb> a, std::span<const Rgb> b)
{
    return std::ranges::equal(a, b, [](const Rgb& x, const Rgb& y) {
        return x.red == y.red && x.green == y.green && x.blue == y.blue;
    });
}

bool same_picture(const Part& a, const Part& b)
{
    return a.strip.width == b.strip.width && a.strip.height == b.strip.height && a.noted_palette == b.noted_palette &&
           same_colours(a.palette, b.palette) && a.strip.supersample == b.strip.supersample &&
           a.strip.view == b.strip.view;
}

// What differs between the pictures of two parts: the name of the first line of their notes
// that does.
std::string first_difference(const Part& part, const Part& first)
{
    if (part.strip.width != first.strip.width || part.strip.height != first.strip.height)
        return "size";
    if (part.strip.supersample != first.strip.supersample)
        return "supersample";
    if (part.noted_palette != first.noted_palette || !same_colours(part.palette, first.palette))
        return "palette";
    const std::string& ours = part.strip.view;
    const std::string& theirs = first.strip.view;
    const auto at = static_cast<size_t>(std::ranges::mismatch(ours, theirs).in1 - ours.begin());
    const size_t line = at == 0 ? 0 : theirs.rfind('\n', at - 1) + 1;  // npos + 1: the first line
    return theirs.substr(line, theirs.find_first_of(" \n", line) - line);
}

std::string out_of_order(const Part& part, const Part& other)
{
    return "its " + rows_of(part) + " come before the " + rows_of(other) + " of " + other.path +
           ": give the parts from the top down";
}

// Why the part is not the strip that follows the one before it (none for the first), or an
// empty string. Those after it tell a part given out of order from a gap.
std::string misplaced(const Part& part, const Part* before, std::span<const Part> after, const Part& first)
{
    if (before != nullptr && !same_picture(part, first))
        return "it is a band of another picture than " + first.path + ": its " + first_difference(part, first) +
               " differs";
    const uint32_t next = before != nullptr ? before->strip.end_row : 0;
    if (part.strip.first_row < next) {
        if (part.strip.first_row < before->strip.first_row)
            return out_of_order(part, *before);
        return "its " + rows_of(part) + " overlap the " + rows_of(*before) + " of " + before->path;
    }
    if (part.strip.first_row > next) {
        for (const Part& later : after)
            if (later.strip.first_row < part.strip.first_row)
                return out_of_order(part, later);
        return "it begins at row " + std::to_string(part.strip.first_row) + ", and no part has rows " +
               std::to_string(next) + " to " + std::to_string(part.strip.first_row - 1);
    }
    return {};
}

JoinOutcome refused(const std::string& path, const std::string& why)
{
    return JoinOutcome{2, path + ": " + why};
}

JoinOutcome write_failed(const std::string& error)
{
    return JoinOutcome{1, error};
}

// The rows of each piece that the whole picture's render compresses apart, in order: the
// pieces of its traced rows, as the supersampler turns them into output rows.
std::vector<uint32_t> piece_rows(const PictureStrip& picture)
{
    const uint32_t factor = picture.supersample;
    const uint32_t traced_height = picture.height * factor;
    const TileGrid grid(PixelSize{picture.width * factor, traced_height});
    std::vector<uint32_t> rows;
    for (uint32_t first = 0; first < traced_height;) {
        uint32_t end = first + 1;
        while (end < traced_height && grid.piece_of_row(end) == grid.piece_of_row(first))
            ++end;
        Supersampler::piece_rows(factor, first, end, rows);
        first = end;
    }
    return rows;
}

// Reads the part's rows, each into row behind its filter byte, giving them to take; it stops
// when take says false. An empty string, or what is wrong with the part.
std::string read_rows(const Part& part, std::span<uint8_t> row, const std::function<bool()>& take)
{
    // A part changed since it was first opened fails the reader's checks, unless it is another
    // strip of the same shape.
    PngRowReader reader;
    if (std::string error = reader.open(part.path); !error.empty())
        return error;
    for (uint32_t y = part.strip.first_row; y < part.strip.end_row; ++y) {
        if (std::string error = reader.read_row(row.subspan(1)); !error.empty())
            return error;
        if (!take())
            return {};
    }
    return reader.finish();
}

// The file the name leads to, or standard output's for "-": whether it is the same file
// as the part, which a join into it would replace.
bool same_file(const std::string& output, const std::string& part)
{
    struct stat ours {};
    struct stat theirs {};
    const bool found = PendingFile::is_standard_output(output) ? ::fstat(STDOUT_FILENO, &ours) == 0
                                                                : ::stat(output.c_str(), &ours) == 0;
    return found && ::stat(part.c_str(), &theirs) == 0 && ours.st_dev == theirs.st_dev &&
           ours.st_ino == theirs.st_ino;
}

}  // namespace

JoinOutcome join_strips(const std::string& out, std::span<const std::string> parts)
{
    for (const std::string& path : parts)
        if (same_file(out, path))
            return refused(path, "it is also the join's output " +
                                     (PendingFile::is_standard_output(out) ? std::string("(standard output)") : out) +
                                     ", which the join would replace");
    std::vector<Part> checked;
    for (const std::string& path : parts) {
        Part part{path, {}, {}, {}};
        PngRowReader reader;
        if (std::string error = open_part(reader, part); !error.empty())
            return refused(path, error);
        checked.push_back(std::move(part));
    }
    for (size_t i = 0; i < checked.size(); ++i)
        if (std::string why = misplaced(checked[i], i > 0 ? &checked[i - 1] : nullptr,
                                        std::span(checked).subspan(i + 1), checked.front());
            !why.empty())
            return refused(checked[i].path, why);
    const PictureStrip& picture = checked.front().strip;
    if (const Part& last = checked.back(); last.strip.end_row != picture.height)
        return refused(last.path, "it ends at row " + std::to_string(last.strip.end_row - 1) +
                                      ", and no part has rows " + std::to_string(last.strip.end_row) + " to " +
                                      std::to_string(picture.height - 1));
    // Every part's data read whole and checked (CRC, adler32, nothing short or more) before a
    // byte goes out where it cannot be taken back. A file is made without a name and named only
    // once it is whole, so there the one read that joins the parts checks them too.
    const PngFormat format = format_of(checked.front());
    std::vector<uint8_t> row(format.row_bytes());
    if (PendingFile::writes_in_place(out))
        for (const Part& part : checked)
            if (std::string error = read_rows(part, row, [] { return true; }); !error.empty())
                return refused(part.path, error);

    PendingFile file;
    if (std::string error = file.open(out); !error.empty())
        return write_failed(error);
    PngWriter png(format, file);
    if (std::string error = png.begin(); !error.empty())
        return write_failed(error);
    // The rows are compressed in the pieces the whole picture's render compresses, so that the
    // joined file is the one that render writes.
    const std::vector<uint32_t> pieces = piece_rows(picture);
    size_t piece = 0;
    uint32_t rows_in_piece = 0;
    RowCompressor compressor;
    std::string write_error;
    // The piece in hand once it is full, and the empty ones after it.
    const auto finish_pieces = [&] {
        while (write_error.empty() && piece < pieces.size() && rows_in_piece == pieces[piece]) {
            write_error = png.add(compressor.take());
            ++piece;
            rows_in_piece = 0;
        }
        return write_error.empty();
    };
    const auto take_row = [&] {
        filter_row(format, row);
        compressor.add(row);
        ++rows_in_piece;
        return finish_pieces();
    };
    finish_pieces();
    for (const Part& part : checked) {
        if (std::string error = read_rows(part, row, take_row); !error.empty())
            return refused(part.path, error);
        if (!write_error.empty())
            return write_failed(write_error);
    }
    if (std::string error = png.finish(); !error.empty())
        return write_failed(error);
    if (std::string error = file.commit(); !error.empty())
        return write_failed(error);
    return {};
}

}  // namespace korvane
