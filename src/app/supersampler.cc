/*
 * Averages palette-index rows traced at factor times the size down to truecolour, piece by piece.
 * encode compresses the output rows lying wholly in its piece and leaves the sums of the cut rows
 * at its edges in m_shared, under a mutex. join, going from the top down, collects those sums and
 * adds them up in m_pending until a row is whole. A piece must be encoded before it is joined, and
 * joined once, since join erases its entry.
 */
#include "app/supersampler.hh"

#include <algorithm>
#include <cassert>

namespace korvane {

Supersampler::Supersampler(uint32_t factor, const PngFormat& format, std::span<const Rgb> palette)
    : m_factor(factor), m_format(format), m_palette(palette.begin(), palette.end())
{
    m_palette.resize(256, Rgb{0, 0, 0});  // no index can lie beyond it
}

// Adds to sums without clearing them, so a new output row has to start from zeros. The red, green
// and blue sums of an output pixel lie side by side.
void Supersampler::add_rows(std::span<const uint8_t> traced, uint32_t rows, std::span<uint32_t> sums) const
{
    const size_t width = m_format.size.width;
    for (uint32_t row = 0; row < rows; ++row) {
        const uint8_t* pixel = traced.data() + size_t{row} * width * m_factor;
        for (size_t x = 0; x < width; ++x) {
            uint32_t* sum = &sums[3 * x];
            for (uint32_t i = 0; i < m_factor; ++i, ++pixel) {
                const Rgb color = m_palette[*pixel];
                sum[0] += color.red;
                sum[1] += color.green;
                sum[2] += color.blue;
            }
        }
    }
}

void Supersampler::average(std::span<const uint32_t> sums, uint8_t* out) const
{
    // Adding half the count before the division rounds to the nearest: with factor 2, a sum of 10
    // gives (10 + 2) / 4 = 3 for a mean of 2.5.
    const uint32_t count = m_factor * m_factor;
    for (const uint32_t sum : sums)
        *out++ = static_cast<uint8_t>((sum + count / 2) / count);
}

// Traced rows first..last - 1 of the piece, all in one output row.
Supersampler::SharedRow Supersampler::shared(std::span<const uint8_t> traced, uint32_t first_row, uint32_t first,
                                             uint32_t last) const
{
    SharedRow part{first / m_factor, last - first, std::vector<uint32_t>(3 * size_t{m_format.size.width})};
    const size_t traced_width = size_t{m_format.size.width} * m_factor;
    add_rows(traced.subspan((first - first_row) * traced_width), part.traced_rows, part.sums);
    return part;
}

Supersampler::OwnRows Supersampler::own_rows(uint32_t factor, uint32_t first_row, uint32_t end_row)
{
    // Rounds the start up and the end down: factor 3 and traced rows 4 to 9 give output row 2
    // alone. A piece inside one output row, such as rows 5 and 6 at factor 4, gives 2 and 1, which
    // max turns into the empty range from 2 to 2.
    const uint32_t first = (first_row + factor - 1) / factor;
    return OwnRows{first, std::max(first, end_row / factor)};
}

void Supersampler::piece_rows(uint32_t factor, uint32_t first_row, uint32_t end_row, std::vector<uint32_t>& rows)
{
    // As join gives them: the row shared with the piece above if this piece completes it, then
    // its own; the row it shares with the piece below is completed there.
    const OwnRows own = own_rows(factor, first_row, end_row);
    if (first_row % factor != 0 && own.first * factor <= end_row)
        rows.push_back(1);
    rows.push_back(own.end - own.first);
}

CompressedRows Supersampler::encode(std::span<const uint8_t> traced, uint32_t first_row, uint32_t rows) const
{
    const uint32_t end = first_row + rows;
    // The output rows wholly in the piece, and the traced rows above and below them.
    const auto [own_first, own_end] = own_rows(m_factor, first_row, end);
    SharedRows shared_rows;
    if (first_row % m_factor != 0)
        shared_rows.top = shared(traced, first_row, first_row, std::min(end, own_first * m_factor));
    // A piece that lies inside one output row has gone into top already; the second test keeps it
    // from being counted again as bottom.
    if (end % m_factor != 0 && end / m_factor >= own_first)
        shared_rows.bottom = shared(traced, first_row, end / m_factor * m_factor, end);

    const size_t width = m_format.size.width;
    const size_t traced_width = width * m_factor;
    std::vector<uint8_t> pixels(size_t{own_end - own_first} * width * 3);
    std::vector<uint32_t> sums(3 * width);
    for (uint32_t row = own_first; row < own_end; ++row) {
        std::fill(sums.begin(), sums.end(), 0);
        add_rows(traced.subspan((row * m_factor - first_row) * traced_width), m_factor, sums);
        average(sums, pixels.data() + size_t{row - own_first} * sums.size());
    }
    {
        const std::scoped_lock lock(m_mutex);
        m_shared[first_row] = std::move(shared_rows);
    }
    return compress_rows(m_format, pixels);
}

void Supersampler::take(SharedRow& part, std::vector<CompressedRows>& out)
{
    if (part.traced_rows == 0)
        return;
    if (m_pending.traced_rows == 0) {
        m_pending = std::move(part);
    } else {
        assert(m_pending.row == part.row);
        for (size_t i = 0; i < part.sums.size(); ++i)
            m_pending.sums[i] += part.sums[i];
        m_pending.traced_rows += part.traced_rows;
    }
    // More than two pieces may feed one row, so the count of traced rows, not of parts, says when
    // it is done.
    if (m_pending.traced_rows == m_factor) {
        std::vector<uint8_t> row(m_pending.sums.size());
        average(m_pending.sums, row.data());
        out.push_back(compress_rows(m_format, row));
        m_pending = SharedRow{};
    }
}

std::vector<CompressedRows> Supersampler::join(CompressedRows own, uint32_t first_row)
{
    SharedRows shared_rows;
    {
        const std::scoped_lock lock(m_mutex);
        const auto found = m_shared.find(first_row);
        assert(found != m_shared.end());
        shared_rows = std::move(found->second);
        m_shared.erase(found);
    }
    std::vector<CompressedRows> out;
    take(shared_rows.top, out);
    // Goes in even when it holds no rows, as piece_rows counts it too, so that both give the same
    // parts in the same order.
    out.push_back(std::move(own));
    take(shared_rows.bottom, out);
    return out;
}

}  // namespace korvane
