#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include "base/palette.hh"
#include "files/compressed_rows.hh"
#include "files/png_format.hh"

namespace korvane {

// A picture traced at factor times its size each way, averaged down to truecolour as its
// pieces of traced rows come: each output pixel is the mean of factor x factor traced ones,
// each channel rounded to the nearest. A piece's own output rows are averaged and compressed
// on the pool; an output row that a piece shares with the next is summed from both halves on
// the calling thread. Memory: a few rows of the width.
class Supersampler {
public:
    // format: the truecolour output, its size the traced picture's over factor.
    Supersampler(uint32_t factor, const PngFormat& format, std::span<const Rgb> palette);

    // On any thread, in any order: the piece of traced rows from first_row (palette indices,
    // factor x the output's width a row) compressed as the output rows it completes.
    CompressedRows encode(std::span<const uint8_t> traced, uint32_t first_row, uint32_t rows) const;
    // On the calling thread, pieces in order from the top: the piece's compressed rows as they
    // go into the picture, the row it completes of those it shares with the piece above first.
    std::vector<CompressedRows> join(CompressedRows own, uint32_t first_row);

    // How many output rows each of the parts that join gives for the piece of traced rows
    // [first_row, end_row) holds, in order (its own may be none), appended to rows: a join of
    // the picture's strips compresses its rows in the same parts, so that it writes the whole
    // render's file. A factor of 1 gives the piece's own rows.
    static void piece_rows(uint32_t factor, uint32_t first_row, uint32_t end_row, std::vector<uint32_t>& rows);

private:
    // What some of the traced rows of one output row add to it, channel by channel.
    struct SharedRow {
        uint32_t row = 0;
        uint32_t traced_rows = 0;  // 0: none
        std::vector<uint32_t> sums;
    };
    struct SharedRows {
        SharedRow top;
        SharedRow bottom;
    };

    // The output rows wholly in a piece of traced rows, [first, end).
    struct OwnRows {
        uint32_t first = 0;
        uint32_t end = 0;
    };
    static OwnRows own_rows(uint32_t factor, uint32_t first_row, uint32_t end_row);

    void add_rows(std::span<const uint8_t> traced, uint32_t rows, std::span<uint32_t> sums) const;
    void average(std::span<const uint32_t> sums, uint8_t* out) const;
    SharedRow shared(std::span<const uint8_t> traced, uint32_t first_row, uint32_t first, uint32_t last) const;
    void take(SharedRow& part, std::vector<CompressedRows>& out);

    uint32_t m_factor;
    PngFormat m_format;
    std::vector<Rgb> m_palette;
    mutable std::mutex m_mutex;
    mutable std::map<uint32_t, SharedRows> m_shared;  // by the piece's first row
    SharedRow m_pending;
};

}  // namespace korvane
