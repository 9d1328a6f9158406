/*
 * Keeps one picture, a byte a pixel, behind a mutex held through each method, so a reader never
 * sees half a tile; writers raise a flag that copy_if_changed lowers as it copies.
 */
#include "explore/traced_picture.hh"

namespace korvane {

void TracedPicture::replace(PixelSize size, std::vector<uint8_t> colors)
{
    const std::scoped_lock lock(m_mutex);
    m_size = size;
    m_colors = std::move(colors);
    m_changed = true;
}

bool TracedPicture::copy_if_changed(std::vector<uint8_t>& into)
{
    const std::scoped_lock lock(m_mutex);
    if (!m_changed)
        return false;
    into = m_colors;
    m_changed = false;
    return true;
}

std::vector<uint8_t> TracedPicture::copy() const
{
    const std::scoped_lock lock(m_mutex);
    return m_colors;
}

PixelSize TracedPicture::size() const
{
    const std::scoped_lock lock(m_mutex);
    return m_size;
}

void TracedPicture::tile_finished(const FinishedTile& tile)
{
    const std::scoped_lock lock(m_mutex);
    for (uint32_t row = 0; row < tile.size.height; ++row) {
        // Rows step by the picture's width, not the tile's: 100 pixels wide, a tile at row 64,
        // column 32 starts at byte 6432.
        uint8_t* out = m_colors.data() + size_t{tile.origin.row + row} * m_size.width + tile.origin.column;
        for (uint32_t column = 0; column < tile.size.width; ++column)
            out[column] = tile.color(column, row);
    }
    m_changed = true;
}

}  // namespace korvane
